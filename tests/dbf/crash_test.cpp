// A crash or power loss at any write of an operation: the files must open
// and hold the state before or after it. The crash is simulated through the
// engine's write layer (a real one cannot be had in a test): from the chosen
// call on, every write, sync, truncation and rename fails, as if the process
// had died there; then the files are opened afresh.
#include "dbf_test_util.h"

#include "platform/dbf/dbf_format.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {
namespace {

using test::TempDir;

struct State {
    std::uint32_t recCount = 0;
    std::vector<std::string> lines; // "<posicao> <texto>" of the visible lines in index order
    friend bool operator==(const State&, const State&) = default;
};

std::ostream& operator<<(std::ostream& os, const State& s)
{
    os << s.recCount << " records:";
    for (const auto& l : s.lines)
        os << " [" << l << "]";
    return os;
}

// Opens the table and its index afresh, reads its state and closes it; the
// file left behind must then hold a header that agrees with its records.
State stateOf(const std::string& table, const std::string& index)
{
    State s;
    {
        Workspace ws;
        Status st = ws.open("ARQ", table);
        EXPECT_TRUE(st.ok()) << st.message();
        if (!st.ok())
            return s;
        Table& t = *ws.table("ARQ");
        st = t.attachIndex(index);
        EXPECT_TRUE(st.ok()) << st.message();
        s.recCount = t.recCount();
        for (std::uint32_t r : test::walk(t)) {
            EXPECT_TRUE(t.goTo(r).ok());
            std::string text = t.text("texto");
            text.erase(text.find_last_not_of(' ') + 1);
            s.lines.push_back(std::to_string(static_cast<int>(t.number("posicao"))) + " " + text);
        }
        EXPECT_TRUE(ws.closeAll().ok());
    }
    const std::vector<std::uint8_t> bytes = test::readBytes(table);
    const std::uint32_t headerLength = format::readLe16(&bytes[format::kHeaderHeaderLength]);
    const std::uint32_t recordLength = format::readLe16(&bytes[format::kHeaderRecordLength]);
    EXPECT_EQ(format::readLe32(&bytes[format::kHeaderRecordCount]),
              (bytes.size() - headerLength) / recordLength);
    EXPECT_EQ(bytes.back(), format::kEndOfFile);
    return s;
}

struct Operation {
    const char* name;
    std::function<void(Table&)> prepare; // runs before the crash can happen
    std::function<void(Table&)> act;     // the operation a crash interrupts
    bool prepareStaysInMemory = false;   // the state before is then the base files'
};

void PrintTo(const Operation& op, std::ostream* os)
{
    *os << op.name;
}

void putLine(Table& t, int pos, const std::string& text)
{
    (void)t.putNumber("posicao", pos);
    (void)t.putText("texto", text);
}

const Operation kOperations[] = {
    {"append", [](Table&) {},
     [](Table& t) {
         (void)t.append();
         putLine(t, 0, "novo");
         (void)t.commit();
     }},
    {"assignment", [](Table& t) { (void)t.goTo(2); },
     [](Table& t) {
         putLine(t, 9, "mudado");
         (void)t.commit();
     }},
    {"commit of an append",
     [](Table& t) {
         (void)t.append();
         putLine(t, 2, "pendente");
     },
     [](Table& t) { (void)t.commit(); }, true},
    {"delete", [](Table& t) { (void)t.goTo(3); },
     [](Table& t) {
         (void)t.deleteRecord();
         (void)t.commit();
     }},
    {"pack",
     [](Table& t) {
         (void)t.goTo(1);
         (void)t.deleteRecord();
         (void)t.commit();
     },
     [](Table& t) { (void)t.pack(); }},
    {"zap", [](Table&) {}, [](Table& t) { (void)t.zap(); }},
};

class Crash : public ::testing::TestWithParam<Operation> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createTable(base.file("ARQ001.DBC"), test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", base.file("ARQ001.DBC")).ok());
        Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.createIndex(base.file("ARQ001.I01"), "posicao").ok());
        for (int p : {3, 1, 4, 2}) {
            ASSERT_TRUE(t.append().ok());
            putLine(t, p, "linha " + std::to_string(p));
        }
        ASSERT_TRUE(ws.closeAll().ok());
    }

    void TearDown() override { io::setFaultHook({}); }

    // Runs the operation on a copy of the base files, failing every changing
    // call from number `crashAt` on (never, when negative); returns how many
    // changing calls it made.
    int run(const TempDir& dir, int crashAt, bool act = true)
    {
        // Copied with their times, so that the index attaches on its stamp
        // as the program's own files do.
        for (const char* f : {"ARQ001.DBC", "ARQ001.I01"}) {
            std::filesystem::copy_file(base.file(f), dir.file(f),
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::last_write_time(dir.file(f),
                                             std::filesystem::last_write_time(base.file(f)));
        }
        Workspace ws;
        EXPECT_TRUE(ws.open("ARQ", dir.file("ARQ001.DBC")).ok());
        Table& t = *ws.table("ARQ");
        EXPECT_TRUE(t.attachIndex(dir.file("ARQ001.I01")).ok());
        GetParam().prepare(t);
        int calls = 0;
        io::setFaultHook([&](io::Op, const std::string&) {
            const bool dead = crashAt >= 0 && calls >= crashAt;
            ++calls;
            return dead;
        });
        if (act)
            GetParam().act(t);
        (void)ws.closeAll(); // the dead process writes nothing more
        io::setFaultHook({});
        return calls;
    }

    TempDir base;
};

TEST_P(Crash, EveryWriteLeavesTheStateBeforeOrAfter)
{
    TempDir prepared;
    if (!GetParam().prepareStaysInMemory)
        run(prepared, -1, false);
    const TempDir& from = GetParam().prepareStaysInMemory ? base : prepared;
    const State before = stateOf(from.file("ARQ001.DBC"), from.file("ARQ001.I01"));
    TempDir clean;
    const int calls = run(clean, -1);
    ASSERT_GT(calls, 0);
    const State after = stateOf(clean.file("ARQ001.DBC"), clean.file("ARQ001.I01"));
    ASSERT_NE(before, after);
    for (int k = 0; k < calls; ++k) {
        SCOPED_TRACE("crash at changing call " + std::to_string(k));
        TempDir dir;
        run(dir, k);
        const State s = stateOf(dir.file("ARQ001.DBC"), dir.file("ARQ001.I01"));
        EXPECT_TRUE(s == before || s == after)
            << s << "\nbefore: " << before << "\nafter: " << after;
        // Opened once more, the files agree with each other without a rebuild,
        // also when every key is read.
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ001.DBC")).ok());
        ASSERT_TRUE(ws.table("ARQ")->attachIndex(dir.file("ARQ001.I01")).ok());
        (void)test::walk(*ws.table("ARQ"));
        EXPECT_FALSE(ws.table("ARQ")->orderRebuilt());
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, Crash, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return test::testName(info.param.name);
                         });

TEST(CrashRecovery, AppendWithoutItsHeaderUpdateIsRecoveredOnOpen)
{
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    ASSERT_TRUE(createTable(path, {{"posicao", FieldType::Numeric, 3, 0}}).ok());
    std::vector<std::uint8_t> bytes = test::readBytes(path);
    // One complete record written over the end-of-file byte, header untouched.
    bytes.pop_back();
    for (char c : std::string(" 42"))
        bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(' '); // the start of a second record cut off by the crash
    test::writeBytes(path, bytes);
    {
        Workspace ws;
        ASSERT_TRUE(ws.open("T", path).ok());
        EXPECT_EQ(ws.table("T")->recCount(), 1u);
        EXPECT_EQ(ws.table("T")->number("posicao"), 42);
    }
    const std::vector<std::uint8_t> repaired = test::readBytes(path);
    EXPECT_EQ(format::readLe32(&repaired[format::kHeaderRecordCount]), 1u);
    EXPECT_EQ(repaired.size(), 34u + 32u + 4u + 1u);
    EXPECT_EQ(repaired.back(), format::kEndOfFile);
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

// The commit path's order of writes, which the stamp relies on: the table is
// written and synced before its index is touched, so that an index stamped
// with the table's new state never reaches the disk ahead of that state.
// And each file is synced once per operation, no more.
TEST(CommitPath, TableSyncedBeforeItsIndexIsWrittenOnceEach)
{
    struct Case {
        std::string_view name;
        std::function<void(Table&)> act;
        int tableSyncs;
        int indexSyncs;
    };
    const Case cases[] = {
        {"assignment",
         [](Table& t) {
             (void)t.goTo(2);
             putLine(t, 9, "mudado");
             (void)t.commit();
         },
         1, 1},
        {"delete",
         [](Table& t) {
             (void)t.goTo(2);
             (void)t.deleteRecord();
             (void)t.commit();
         },
         1, 1},
        {"append",
         [](Table& t) {
             (void)t.append();
             putLine(t, 5, "nova");
             (void)t.commit();
         },
         1, 1},
        {"zap and refill",
         [](Table& t) {
             (void)t.zap();
             (void)t.append();
             putLine(t, 1, "uma");
             (void)t.commit();
         },
         2, 1},
        {"commit with nothing to write", [](Table& t) { (void)t.commit(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string table = dir.file("ARQ001.DBC");
        const std::string index = dir.file("ARQ001.I01");
        ASSERT_TRUE(createTable(table, test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.createIndex(index, "posicao").ok());
        for (int p : {3, 1, 4}) {
            ASSERT_TRUE(t.append().ok());
            putLine(t, p, "linha");
        }
        ASSERT_TRUE(t.commit().ok());
        int tableSyncs = 0, indexSyncs = 0;
        bool indexBeforeTableSync = false;
        io::setFaultHook([&](io::Op op, const std::string& path) {
            const bool isIndex = path == index;
            if (op == io::Op::Sync)
                ++(isIndex ? indexSyncs : tableSyncs);
            else if (isIndex && tableSyncs == 0 && c.tableSyncs > 0)
                indexBeforeTableSync = true;
            return false;
        });
        c.act(t);
        io::setFaultHook({});
        EXPECT_EQ(tableSyncs, c.tableSyncs);
        EXPECT_EQ(indexSyncs, c.indexSyncs);
        EXPECT_FALSE(indexBeforeTableSync);
    }
}

} // namespace
} // namespace dbf
