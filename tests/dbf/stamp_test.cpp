// The stamp an order's header carries: an index whose stamp still
// describes its table attaches without being read, and every other case (an
// index or a table changed by another program, a stamp that lies) ends in
// the table's own order, never in a wrong walk.
#include "dbf_test_util.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderLength = 194; // a line table's: 5 fields
constexpr std::size_t kRecordLength = 276;
constexpr std::size_t kLeaf = 0xA00; // the one tree page of a small index

// Writes `text` over the start of record `n`'s posicao, in place, as another
// engine changes a record: the header stays as it was.
void writePosition(const std::string& table, std::uint32_t n, const char (&text)[4])
{
    const int fd = ::open(table.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(
        ::pwrite(fd, text, 3, static_cast<off_t>(kHeaderLength + (n - 1) * kRecordLength + 1)), 3);
    ::close(fd);
}

class Stamp : public ::testing::Test {
protected:
    void SetUp() override { test::makeLineTable(table, index, {3, 1, 4, 2}); }

    // Opens and attaches; tells whether the attach itself rebuilt the order,
    // then walks, which reads the keys an attach on the stamp left unread.
    struct Seen {
        bool rebuiltAtAttach = false;
        bool rebuiltAfterWalk = false;
        std::vector<int> positions;
    };
    Seen open()
    {
        Seen seen;
        Workspace ws;
        EXPECT_TRUE(ws.open("ARQ", table).ok());
        Table& t = *ws.table("ARQ");
        Status st = t.attachIndex(index);
        EXPECT_TRUE(st.ok()) << st.message();
        seen.rebuiltAtAttach = t.orderRebuilt();
        for (std::uint32_t r : test::walk(t)) {
            EXPECT_TRUE(t.goTo(r).ok());
            seen.positions.push_back(static_cast<int>(t.number("posicao")));
        }
        seen.rebuiltAfterWalk = t.orderRebuilt();
        EXPECT_TRUE(ws.closeAll().ok());
        return seen;
    }

    // Sets the table's time back to what it was, as a program that keeps
    // times would, so that the stamp agrees again.
    void keepTableTime(const std::function<void()>& change)
    {
        struct stat before {};
        ASSERT_EQ(::stat(table.c_str(), &before), 0);
        change();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, table.c_str(), times, 0), 0);
    }

    test::TempDir dir;
    const std::string table = dir.file("ARQ001.DBC");
    const std::string index = dir.file("ARQ001.I01");
};

TEST_F(Stamp, OwnIndexAttachesUnreadAndIsCheckedOnTheFirstMove)
{
    const Seen clean = open();
    EXPECT_FALSE(clean.rebuiltAfterWalk);
    EXPECT_EQ(clean.positions, (std::vector<int>{1, 2, 3, 4}));

    // Keys garbled past their header: attach does not see it, the first move does.
    Bytes bytes = test::readBytes(index);
    bytes[511 + kLeaf] ^= 0x40;
    test::writeBytes(index, bytes);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.attachIndex(index).ok());
    EXPECT_FALSE(t.orderRebuilt());
    ASSERT_TRUE(t.goTop().ok());
    EXPECT_TRUE(t.orderRebuilt());
    EXPECT_EQ(t.number("posicao"), 1);
}

TEST_F(Stamp, IndexChangedByAnotherProgramIsNotTrusted)
{
    struct Case {
        std::string_view name;
        std::function<void(Bytes&)> change;
        bool foundAtAttach; // else on the first move
    };
    const Case cases[] = {
        {"rewritten without a stamp",
         [](Bytes& b) {
             cdx::Tag tag;
             tag.name = "ARQ001";
             tag.keyExpression = "posicao";
             b = cdx::encode(tag, {{cdx::numericKey(1), 1},
                                   {cdx::numericKey(2), 2},
                                   {cdx::numericKey(3), 3},
                                   {cdx::numericKey(4), 4}});
         },
         true},
        {"two records swapped in a leaf",
         [](Bytes& b) {
             // Entries of 3 bytes from 24: the low bytes are record numbers.
             std::swap(b[kLeaf + 24], b[kLeaf + 27]);
         },
         false},
    };
    const Bytes good = test::readBytes(index);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeChanged(index, good, c.change);
        const Seen seen = open();
        EXPECT_EQ(seen.rebuiltAtAttach, c.foundAtAttach);
        EXPECT_TRUE(seen.rebuiltAfterWalk);
        EXPECT_EQ(seen.positions, (std::vector<int>{1, 2, 3, 4}));
        const Seen again = open();
        EXPECT_FALSE(again.rebuiltAfterWalk);
        test::checkIndexTree(test::readBytes(index), 4);
    }
}

TEST_F(Stamp, TableChangedByAnotherProgramWithTheIndexClosed)
{
    struct Case {
        std::string_view name;
        std::function<void()> change;
        bool rebuilt;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"a key changed in place", [&] { writePosition(table, 1, "  0"); }, true, {0, 1, 2, 4}},
        {"a record appended",
         [&] {
             Bytes b = test::readBytes(table);
             b.pop_back();
             Bytes rec(kRecordLength, ' ');
             rec[3] = '7';
             b.insert(b.end(), rec.begin(), rec.end());
             b.push_back(format::kEndOfFile);
             format::writeLe32(&b[4], 5);
             test::writeBytes(table, b);
         },
         true,
         {1, 2, 3, 4, 7}},
        // The keys still agree: compared once, and the stamp caught up.
        {"a record marked deleted",
         [&] {
             Bytes b = test::readBytes(table);
             b[kHeaderLength + 2 * kRecordLength] = '*';
             test::writeBytes(table, b);
         },
         false,
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(table);
        std::filesystem::remove(index);
        SetUp(); // fresh files for each case
        c.change();
        const Seen seen = open();
        EXPECT_EQ(seen.rebuiltAtAttach, c.rebuilt);
        EXPECT_EQ(seen.rebuiltAfterWalk, c.rebuilt);
        EXPECT_EQ(seen.positions, c.positions);
        const Seen again = open();
        EXPECT_FALSE(again.rebuiltAfterWalk);
        EXPECT_EQ(again.positions, c.positions);
    }
}

TEST_F(Stamp, StampThatLiesShowsNoWrongOrder)
{
    // Record 1 (posicao 3) now comes first, with the table's size and time
    // as the stamp has them: an engine that believed the stamp would walk
    // 1, 2, 3, 4 and never show the new first line where it belongs.
    keepTableTime([&] { writePosition(table, 1, "  0"); });
    const Seen seen = open();
    EXPECT_FALSE(seen.rebuiltAtAttach);
    EXPECT_TRUE(seen.rebuiltAfterWalk);
    EXPECT_EQ(seen.positions, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_FALSE(open().rebuiltAfterWalk);
}

} // namespace
} // namespace dbf
