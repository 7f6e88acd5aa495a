// Files planted in the data folder: links under the names of the engine's
// temporary files or of a table or index, and the temporary files a dead run
// left behind. Nothing the engine writes may land in a file outside the
// table and its index.
#include "dbf_test_util.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dbf {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

const std::vector<std::uint8_t> kVictimBytes = {'d', 'o', ' ', 'n', 'o', 't', ' ',
                                                't', 'o', 'u', 'c', 'h', '\n'};

class Planted : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeBytes(victim, kVictimBytes);
        ASSERT_TRUE(createTable(table, test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.createIndex(index, "posicao").ok());
        for (int p : {2, 1}) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", p).ok());
        }
        ASSERT_TRUE(t.deleteRecord().ok());
        ASSERT_TRUE(ws.closeAll().ok());
    }

    std::set<std::string> names() const
    {
        std::set<std::string> all;
        for (const auto& e : fs::directory_iterator(data.path()))
            all.insert(e.path().filename().string());
        return all;
    }

    test::TempDir data;
    test::TempDir elsewhere; // a folder beside the data folder, with the file to protect
    const std::string table = data.file("ARQ001.DBC");
    const std::string index = data.file("ARQ001.I01");
    const std::string victim = elsewhere.file("victim");
};

// The fixed temporary names of earlier runs, planted as links to a file the
// operator can write: every operation that rewrites a file leaves it alone.
TEST_F(Planted, LinksUnderTemporaryNamesNeverReceiveAFile)
{
    struct Case {
        std::string_view name;
        std::function<Status(Table&)> operation;
    };
    const Case cases[] = {
        {"commit of a changed order",
         [](Table& t) {
             Status st = t.goTop();
             if (st.ok())
                 st = t.putNumber("posicao", 7);
             return st.ok() ? t.commit() : st;
         }},
        {"pack", [](Table& t) { return t.pack(); }},
        {"zap", [](Table& t) { return t.zap(); }},
        {"index build", [this](Table& t) { return t.createIndex(index, "posicao"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        for (const std::string& file : {table, index})
            fs::create_symlink(victim, file + ".tmp");
        {
            Workspace ws;
            ASSERT_TRUE(ws.open("ARQ", table).ok());
            ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
            EXPECT_TRUE(c.operation(*ws.table("ARQ")).ok());
            EXPECT_TRUE(ws.closeAll().ok());
        }
        EXPECT_EQ(readBytes(victim), kVictimBytes);
        EXPECT_EQ(fs::status(victim).type(), fs::file_type::regular);
        // The table still opens with its index.
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
        EXPECT_TRUE(ws.closeAll().ok());
        std::error_code ec;
        fs::remove(table + ".tmp", ec);
        fs::remove(index + ".tmp", ec);
    }
}

// A table or index that is itself a link is refused, and so is a build over
// one: the link stays a link, its target keeps every byte.
TEST_F(Planted, TableOrIndexThatIsALinkIsRefusedAndItsTargetKept)
{
    const std::string linkedTable = data.file("ARQ002.DBC");
    const std::string linkedIndex = data.file("ARQ002.I01");

    // The link points at a real table elsewhere: opened, it would be written.
    fs::copy_file(table, elsewhere.file("ARQ002.DBC"));
    fs::create_symlink(elsewhere.file("ARQ002.DBC"), linkedTable);
    const std::vector<std::uint8_t> target = readBytes(elsewhere.file("ARQ002.DBC"));
    Workspace ws;
    Status st = ws.open("L", linkedTable);
    EXPECT_EQ(st.code(), Error::Link) << st.message();
    EXPECT_NE(st.message().find("ARQ002.DBC"), std::string::npos) << st.message();
    EXPECT_FALSE(ws.isOpen("L"));

    // A dangling link under a table's name is no missing table to create.
    fs::create_symlink(data.file("nowhere"), data.file("ARQ003.DBC"));
    EXPECT_TRUE(fileExists(data.file("ARQ003.DBC")));
    EXPECT_EQ(createTable(data.file("ARQ003.DBC"), test::lineFields()).code(), Error::Exists);
    EXPECT_EQ(ws.open("D", data.file("ARQ003.DBC")).code(), Error::Link);
    EXPECT_FALSE(fs::exists(data.file("nowhere")));

    // An index that is a link: neither read nor rebuilt over.
    fs::create_symlink(victim, linkedIndex);
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    EXPECT_EQ(ws.table("ARQ")->attachIndex(linkedIndex).code(), Error::Link);
    EXPECT_EQ(ws.table("ARQ")->createIndex(linkedIndex, "posicao").code(), Error::Link);
    ASSERT_TRUE(ws.closeAll().ok());

    EXPECT_EQ(readBytes(elsewhere.file("ARQ002.DBC")), target);
    EXPECT_EQ(readBytes(victim), kVictimBytes);
    EXPECT_TRUE(fs::is_symlink(linkedTable));
    EXPECT_TRUE(fs::is_symlink(linkedIndex));
    EXPECT_TRUE(fs::is_symlink(data.file("ARQ003.DBC")));
}

// What a run that died left behind goes at the next exclusive open; a
// temporary file that its maker still holds (locked) stays.
TEST_F(Planted, LeftoversOfADeadRunGoAtTheNextOpen)
{
    for (const std::string name :
         {"ARQ001.DBC.tmp", "ARQ001.DBC.Qx7p2a.tmp", "ARQ001.I01.zz09AB.tmp"})
        test::writeBytes(data.file(name), {1, 2, 3});
    fs::create_symlink(victim, data.file("ARQ001.DBC.Ab12Cd.tmp"));
    // Not of the engine's making: another length, another end, another file.
    for (const std::string name :
         {"ARQ001.DBC.Qx7p2.tmp", "ARQ001.DBC.Qx7p2a.bak", "ARQ002.DBC.Qx7p2a.tmp"})
        test::writeBytes(data.file(name), {4});
    test::writeBytes(data.file("ARQ001.DBC.Live01.tmp"), {5});
    const int live = ::open(data.file("ARQ001.DBC.Live01.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
    ::close(live);

    EXPECT_EQ(names(), (std::set<std::string>{"ARQ001.DBC", "ARQ001.I01", "ARQ001.DBC.Qx7p2.tmp",
                                              "ARQ001.DBC.Qx7p2a.bak", "ARQ002.DBC.Qx7p2a.tmp",
                                              "ARQ001.DBC.Live01.tmp"}));
    EXPECT_EQ(readBytes(victim), kVictimBytes);
}

// A new table is linked into place from a temporary file: made beside a
// leftover of a dead run of the same name, it takes no byte of it, and a
// failure leaves neither the table nor its temporary file.
TEST_F(Planted, NewTableAppearsWholeOrNotAtAll)
{
    const std::string fresh = data.file("ARQ004.DBC");
    test::writeBytes(fresh + ".Dead00.tmp", {9, 9, 9});
    fs::create_symlink(victim, fresh + ".tmp");
    io::setFaultHook([](io::Op op, const std::string&) { return op == io::Op::Sync; });
    EXPECT_FALSE(createTable(fresh, test::lineFields()).ok());
    io::setFaultHook({});
    EXPECT_EQ(names(), (std::set<std::string>{"ARQ001.DBC", "ARQ001.I01"}));

    ASSERT_TRUE(createTable(fresh, test::lineFields()).ok());
    ASSERT_TRUE(createTable(elsewhere.file("clean.DBC"), test::lineFields()).ok());
    EXPECT_EQ(readBytes(fresh), readBytes(elsewhere.file("clean.DBC")));
    EXPECT_EQ(names(), (std::set<std::string>{"ARQ001.DBC", "ARQ001.I01", "ARQ004.DBC"}));
    EXPECT_EQ(readBytes(victim), kVictimBytes);
}

// A table created with content holds it from the moment it has its name.
TEST_F(Planted, TableCreatedWithContentHoldsItWhenItAppears)
{
    const std::string fresh = data.file("ARQ005.DBC");
    const auto fill = [](Table& t) {
        Status st = t.append();
        if (st.ok())
            st = t.putNumber("posicao", 42);
        if (st.ok())
            st = t.putText("texto", "primeira");
        return st;
    };
    // Any failure on the way, the fill's own writes and syncs included,
    // leaves no file at all.
    int calls = 0;
    io::setFaultHook([&](io::Op, const std::string&) {
        ++calls;
        return false;
    });
    ASSERT_TRUE(createTable(fresh, test::lineFields(), fill).ok());
    io::setFaultHook({});
    fs::remove(fresh);
    for (int k = 0; k < calls; ++k) {
        SCOPED_TRACE("failing call " + std::to_string(k));
        int n = 0;
        io::setFaultHook([&](io::Op, const std::string&) { return n++ == k; });
        EXPECT_FALSE(createTable(fresh, test::lineFields(), fill).ok());
        io::setFaultHook({});
        EXPECT_EQ(names(), (std::set<std::string>{"ARQ001.DBC", "ARQ001.I01"}));
    }
    EXPECT_EQ(createTable(fresh, test::lineFields(),
                          [](Table&) { return Status(Error::BadArgument, "no"); })
                  .code(),
              Error::BadArgument);
    EXPECT_FALSE(fs::exists(fresh));

    ASSERT_TRUE(createTable(fresh, test::lineFields(), fill).ok());
    Workspace ws;
    ASSERT_TRUE(ws.open("N", fresh).ok());
    Table& t = *ws.table("N");
    ASSERT_EQ(t.recCount(), 1u);
    EXPECT_EQ(t.number("posicao"), 42);
    EXPECT_EQ(t.text("texto").substr(0, 9), "primeira ");
    EXPECT_EQ(t.path(), fresh);
}

} // namespace
} // namespace dbf
