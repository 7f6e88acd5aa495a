// The current table: the one routines that name no alias work on.
#include "dbf_test_util.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

namespace dbf {
namespace {

class CurrentTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A.DBF", "B.DBF"}) {
            ASSERT_TRUE(createTable(dir.file(name), test::lineFields()).ok());
        }
        ASSERT_EQ(ws.current(), nullptr) << "nothing is current before a table opens";
        ASSERT_TRUE(ws.open("PRIMEIRA", dir.file("A.DBF")).ok());
        ASSERT_TRUE(ws.open("SEGUNDA", dir.file("B.DBF")).ok());
    }

    test::TempDir dir;
    Workspace ws;
};

TEST_F(CurrentTable, TheTableOpenedLastIsCurrentUntilAnotherIsSelected)
{
    EXPECT_EQ(ws.current(), ws.table("SEGUNDA"));
    ASSERT_TRUE(ws.select("primeira").ok());
    EXPECT_EQ(ws.current(), ws.table("PRIMEIRA"));
}

TEST_F(CurrentTable, SelectingAnAliasThatIsNotOpenFailsAndKeepsTheCurrentTable)
{
    const Status st = ws.select("TERCEIRA");
    EXPECT_EQ(st.code(), Error::NoSuchAlias);
    EXPECT_NE(st.message().find("TERCEIRA"), std::string::npos) << st.message();
    EXPECT_EQ(ws.current(), ws.table("SEGUNDA"));
}

TEST_F(CurrentTable, ClosingTheCurrentTableLeavesNoneCurrent)
{
    ASSERT_TRUE(ws.close("PRIMEIRA").ok());
    EXPECT_EQ(ws.current(), ws.table("SEGUNDA")) << "closing another table keeps the current one";
    ASSERT_TRUE(ws.close("SEGUNDA").ok());
    EXPECT_EQ(ws.current(), nullptr);

    ASSERT_TRUE(ws.open("PRIMEIRA", dir.file("A.DBF")).ok());
    ASSERT_TRUE(ws.closeAll().ok());
    EXPECT_EQ(ws.current(), nullptr);
    // An alias opened again under the name of the current table that was
    // closed is current because it was opened, not because of the old name.
    ASSERT_TRUE(ws.open("SEGUNDA", dir.file("B.DBF")).ok());
    EXPECT_EQ(ws.current(), ws.table("SEGUNDA"));
}

} // namespace
} // namespace dbf
