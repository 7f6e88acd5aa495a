// The syncs that make a change durable: with nothing but the sync of one
// file failing (as a disk that cannot flush its cache reports it), the
// operation says so, and a file replaced as a whole keeps its old bytes.
// A crash test cannot see a missing sync, since a process stopped at a write
// loses nothing the system already holds; only a failing sync shows it.
#include "dbf_test_util.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace dbf {
namespace {

using test::readBytes;

struct Operation {
    const char* name;
    const char* syncedFile;            // whose sync fails
    std::function<Status(Table&)> act; // the operation whose sync fails
    bool replacedWhole; // written beside and renamed: the old bytes stay (else written in place)
};

void PrintTo(const Operation& op, std::ostream* os)
{
    *os << op.name;
}

Status appendLine(Table& t, int pos)
{
    Status st = t.append();
    if (st.ok())
        st = t.putNumber("posicao", pos);
    return st.ok() ? t.commit() : st;
}

const Operation kOperations[] = {
    {"commit of the table", "ARQ001.DBC", [](Table& t) { return appendLine(t, 5); }, false},
    {"commit of the index", "ARQ001.I01", [](Table& t) { return appendLine(t, 5); }, false},
    {"pack", "ARQ001.DBC", [](Table& t) { return t.pack(); }, true},
    {"zap", "ARQ001.DBC", [](Table& t) { return t.zap(); }, false},
    {"index build", "ARQ001.I01",
     [](Table& t) {
         return t.createIndex(t.path().substr(0, t.path().size() - 3) + "I01", "posicao");
     },
     true},
};

class MissingSync : public ::testing::TestWithParam<Operation> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createTable(table, test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.createIndex(index, "posicao").ok());
        for (int p : {3, 1, 2}) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", p).ok());
        }
        ASSERT_TRUE(t.deleteRecord().ok());
        ASSERT_TRUE(ws.closeAll().ok());
    }

    void TearDown() override { io::setFaultHook({}); }

    // Fails every sync of the operation's file, nothing else; counts them.
    void failSyncs()
    {
        const std::string file = GetParam().syncedFile;
        io::setFaultHook([this, file](io::Op op, const std::string& path) {
            const bool hit = op == io::Op::Sync && path.find(file) != std::string::npos;
            syncs += hit;
            return hit;
        });
    }

    test::TempDir dir;
    const std::string table = dir.file("ARQ001.DBC");
    const std::string index = dir.file("ARQ001.I01");
    int syncs = 0;
};

TEST_P(MissingSync, IsReportedAndAFileReplacedWholeKeepsItsBytes)
{
    const std::string synced = dir.file(GetParam().syncedFile);
    const std::vector<std::uint8_t> before = readBytes(synced);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.attachIndex(index).ok());

    failSyncs();
    const Status st = GetParam().act(t);
    EXPECT_FALSE(st.ok()) << "a change whose sync failed was reported as done";
    EXPECT_GT(syncs, 0) << "the operation never synced " << GetParam().syncedFile;
    EXPECT_NE(st.message().find(GetParam().syncedFile), std::string::npos) << st.message();
    if (GetParam().replacedWhole) {
        EXPECT_EQ(readBytes(synced), before) << "renamed into place before its sync";
    }

    // Once the disk syncs again, what is still to be written is, and the
    // files agree with each other.
    io::setFaultHook({});
    (void)t.commit();
    ASSERT_TRUE(ws.closeAll().ok());
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
    EXPECT_FALSE(ws.table("ARQ")->orderRebuilt());
}

INSTANTIATE_TEST_SUITE_P(Operations, MissingSync, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return test::testName(info.param.name);
                         });

// A commit whose sync failed keeps its data to be synced: the next commit
// syncs the table, instead of taking the earlier write as durable.
TEST(MissingSyncRetry, NextCommitSyncsWhatTheFailedOneWrote)
{
    test::TempDir dir;
    const std::string table = dir.file("T.DBF");
    ASSERT_TRUE(createTable(table, test::lineFields()).ok());
    Workspace ws;
    ASSERT_TRUE(ws.open("T", table).ok());
    Table& t = *ws.table("T");
    bool fail = true;
    int syncs = 0;
    io::setFaultHook([&](io::Op op, const std::string& path) {
        if (op != io::Op::Sync || path != table)
            return false;
        ++syncs;
        return fail;
    });
    EXPECT_FALSE(appendLine(t, 1).ok());
    fail = false;
    syncs = 0;
    EXPECT_TRUE(t.commit().ok());
    EXPECT_EQ(syncs, 1);
    io::setFaultHook({});
}

} // namespace
} // namespace dbf
