/*
 * Builds index files over small and large tables and compares the order in which records are then
 * visited with one worked out by hand or by sorting. Many tests close everything, open the table
 * again and attach the index from disk. There orderRebuilt tells whether the file agreed with the
 * table or had to be made again, so an order that was kept wrongly cannot pass unnoticed. The
 * fixture's tests share one workspace and look the table up under "ARQ", while the tests after
 * them set up their own.
 */
#include "dbf_test_util.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace dbf {
namespace {

using test::TempDir;
using test::walk;

// Each test starts with an empty table open as "ARQ" and no order attached, so a test chooses
// whether its index is built over existing records or kept up as they arrive.
class OrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("ARQ001.DBC");
        index = dir.file("ARQ001.I01");
        ASSERT_TRUE(createTable(path, test::lineFields()).ok());
        ASSERT_TRUE(ws.open("ARQ", path).ok());
    }

    // Looked up on each call, since tests close and reopen "ARQ" midway and a stored reference
    // would not outlive that. The table must be open.
    Table& t() { return *ws.table("ARQ"); }

    // Each value goes into the record just appended, so in an empty table the list's places are
    // the record numbers: {5, 3, 9} gives record 2 position 3.
    void appendLines(const std::vector<int>& positions)
    {
        for (int p : positions) {
            ASSERT_TRUE(t().append().ok());
            ASSERT_TRUE(t().putNumber("posicao", p).ok());
        }
    }

    // The whole walk is collected before any goTo, so moving to the records cannot disturb it. The
    // current record is changed. EXPECT is used because ASSERT cannot return from a function with
    // a result.
    std::vector<int> positionsInOrder()
    {
        std::vector<int> out;
        for (std::uint32_t r : walk(t())) {
            EXPECT_TRUE(t().goTo(r).ok());
            out.push_back(static_cast<int>(t().number("posicao")));
        }
        return out;
    }

    // Closing writes the table and the index, and attaching compares them again. A false
    // orderRebuilt therefore shows that the file on disk was already right, not that it was
    // repaired on the way in.
    void reopenWithIndex()
    {
        ASSERT_TRUE(ws.closeAll().ok());
        ASSERT_TRUE(ws.open("ARQ", path).ok());
        Status st = t().attachIndex(index);
        ASSERT_TRUE(st.ok()) << st.message();
        EXPECT_FALSE(t().orderRebuilt());
    }

    TempDir dir;
    std::string path;
    std::string index;
    // Declared last and so destroyed first: tables a test leaves open are closed while dir still
    // exists.
    Workspace ws;
};

TEST_F(OrderTest, EmptyIndexMatchesTheReferenceEngineByteForByte)
{
    ASSERT_TRUE(t().createIndex(index, "posicao").ok());
    ASSERT_TRUE(ws.closeAll().ok());
    // Ours carries its stamp in bytes the other engine leaves zero.
    EXPECT_EQ(test::withoutStamp(test::readBytes(index)),
              test::readBytes(test::fixture("ARQ001.I01")));
}

TEST_F(OrderTest, BuildVisitsEveryRecordAndCanBeStopped)
{
    appendLines({5, 3, 9});
    std::vector<std::uint32_t> seen;
    // The callback gets record numbers in table order, not key order, and returns true to go on.
    // The field is given in capitals here and in lower case elsewhere, and both must find it.
    ASSERT_TRUE(t().createIndex(index, "POSICAO",
                                [&](std::uint32_t r) {
                                    seen.push_back(r);
                                    return true;
                                })
                    .ok());
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{3, 5, 9}));

    const std::string other = dir.file("OTHER.I01");
    // Returns true for record 1 and false for record 2, so the build stops halfway and must leave
    // no file behind.
    Status st = t().createIndex(other, "posicao", [](std::uint32_t r) { return r < 2; });
    EXPECT_EQ(st.code(), Error::Stopped);
    EXPECT_FALSE(fileExists(other));
    EXPECT_TRUE(t().hasOrder()); // the earlier order still governs
}

TEST_F(OrderTest, UnknownKeyFieldIsRefused)
{
    EXPECT_EQ(t().createIndex(index, "nada").code(), Error::NoSuchField);
    EXPECT_FALSE(t().hasOrder());
}

TEST_F(OrderTest, OrderFollowsAppendsAssignmentsDeletesPackAndZap)
{
    // Created while the table is empty, so every key below gets in by upkeep during changes and
    // none by the build.
    ASSERT_TRUE(t().createIndex(index, "posicao").ok());
    appendLines({4, 2, 8, 6});
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{2, 4, 6, 8}));
    // Record 3 goes from 8 to 1 and moves from the end to the front. Deleting record 2, at
    // position 2, then leaves 1, 4, 6.
    ASSERT_TRUE(t().goTo(3).ok());
    ASSERT_TRUE(t().putNumber("posicao", 1).ok());
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 2, 4, 6}));
    ASSERT_TRUE(t().goTo(2).ok());
    ASSERT_TRUE(t().deleteRecord().ok());
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 4, 6}));
    ASSERT_TRUE(t().commit().ok());
    reopenWithIndex();
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 4, 6}));
    // Pack renumbers the three records left, so the index must hold the new numbers: position 6
    // moves from record 4 to record 3.
    ASSERT_TRUE(t().pack().ok());
    EXPECT_EQ(t().recCount(), 3u);
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 4, 6}));
    reopenWithIndex();
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 4, 6}));
    ASSERT_TRUE(t().zap().ok());
    EXPECT_TRUE(positionsInOrder().empty());
    reopenWithIndex();
    EXPECT_EQ(t().recCount(), 0u);
}

// The line editor's insert: walk descending and raise every position at or
// above the new one; a raised line must not be met again.
TEST_F(OrderTest, InsertWalkDescendingRaisesEachLineOnce)
{
    ASSERT_TRUE(t().createIndex(index, "posicao").ok());
    appendLines({1, 2, 3, 3, 4, 5});
    // Descending, the raised lines land behind the walk: 5 becomes 6, 4 becomes 5, and both 3s
    // become 4. Ascending, a 3 raised to 4 would lie ahead and be raised again.
    t().setDescending(true);
    int visits = 0;
    ASSERT_TRUE(t().goTop().ok());
    while (!t().eof()) {
        // Turns an endless walk, where raised lines keep coming back, into a failure.
        ASSERT_LT(++visits, 20);
        if (t().number("posicao") >= 3) {
            ASSERT_TRUE(t().putNumber("posicao", t().number("posicao") + 1).ok());
        }
        // The key under the current record may just have changed, so the skip has to go on from
        // its new place in the order.
        ASSERT_TRUE(t().skip().ok());
    }
    EXPECT_EQ(visits, 6);
    ASSERT_TRUE(t().append().ok());
    ASSERT_TRUE(t().putNumber("posicao", 3).ok());
    ASSERT_TRUE(t().commit().ok());
    t().setDescending(false);
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 2, 3, 4, 4, 5, 6}));
    reopenWithIndex();
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 2, 3, 4, 4, 5, 6}));
}

TEST_F(OrderTest, ManyKeysGiveSeveralLevelsThatReadBack)
{
    // Frees the name "ARQ" for the big table, so that t() reaches it.
    ASSERT_TRUE(ws.closeAll().ok());
    ASSERT_TRUE(createTable(dir.file("BIG.DBF"), {{"posicao", FieldType::Numeric, 6, 0}}).ok());
    ASSERT_TRUE(ws.open("ARQ", dir.file("BIG.DBF")).ok());
    // Scrambled keys with repeats; past 65535 records the leaves need wider entries.
    const std::uint32_t n = 70000;
    for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(t().append().ok());
        // The product stays below 2^32, at most 69999 * 7919 = 554322081. As 5003 is prime, the
        // keys run through all of 0 to 5002, each 13 or 14 times, so the last key must be 5002.
        ASSERT_TRUE(t().putNumber("posicao", static_cast<double>((i * 7919u) % 5003u)).ok());
    }
    ASSERT_TRUE(t().createIndex(dir.file("BIG.CDX"), "posicao").ok());
    ASSERT_TRUE(ws.closeAll().ok());
    EXPECT_GT(test::readBytes(dir.file("BIG.CDX")).size(), 200u * 512u);
    ASSERT_TRUE(ws.open("ARQ", dir.file("BIG.DBF")).ok());
    ASSERT_TRUE(t().attachIndex(dir.file("BIG.CDX")).ok());
    EXPECT_FALSE(t().orderRebuilt());
    EXPECT_EQ(t().keyCount(), n);
    ASSERT_TRUE(t().goBottom().ok());
    EXPECT_EQ(t().number("posicao"), 5002);
}

TEST_F(OrderTest, OrderThatDisagreesWithItsTableIsRebuilt)
{
    ASSERT_TRUE(t().createIndex(index, "posicao").ok());
    appendLines({3, 1, 2});
    ASSERT_TRUE(ws.closeAll().ok());
    // Taken after closing, when the file holds all three keys. Each case starts from these bytes,
    // but the table is not put back: changes made to it carry over to the following cases, and the
    // zap comes last because it empties it.
    const std::vector<std::uint8_t> good = test::readBytes(index);

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"record appended by another program",
         [&] {
             // Works only because ws has closed the table, which is held exclusively while open.
             // No index is attached, so only the table changes, and the end of the scope writes
             // and closes it before ws opens it again.
             Workspace other;
             ASSERT_TRUE(other.open("X", path).ok());
             ASSERT_TRUE(other.table("X")->append().ok());
         }},
        {"key changed without the index",
         [&] {
             Workspace other;
             ASSERT_TRUE(other.open("X", path).ok());
             ASSERT_TRUE(other.table("X")->goTo(1).ok());
             ASSERT_TRUE(other.table("X")->putNumber("posicao", 0).ok());
         }},
        {"keys out of order",
         [&] {
             // The right key for each of the three original records (3, 1 and 2), but listed from
             // high to low where the file must ascend.
             std::vector<cdx::Entry> reversed = {
                 {cdx::numericKey(3), 1}, {cdx::numericKey(2), 3}, {cdx::numericKey(1), 2}};
             cdx::Tag tag;
             tag.name = "ARQ001";
             tag.keyExpression = "posicao";
             test::writeBytes(index, cdx::encode(tag, reversed));
         }},
        {"records removed",
         [&] {
             Workspace other;
             ASSERT_TRUE(other.open("X", path).ok());
             ASSERT_TRUE(other.table("X")->zap().ok());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(index, good);
        c.damage();
        ASSERT_TRUE(ws.open("ARQ", path).ok());
        ASSERT_TRUE(t().attachIndex(index).ok());
        EXPECT_TRUE(t().orderRebuilt());
        // Holds what the walk found: it must ascend and have one entry for each record. After the
        // zap it is empty, and both checks hold for zero records.
        std::vector<int> expected = positionsInOrder();
        EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
        EXPECT_EQ(expected.size(), t().recCount());
        ASSERT_TRUE(ws.closeAll().ok());
        ASSERT_TRUE(ws.open("ARQ", path).ok());
        ASSERT_TRUE(t().attachIndex(index).ok());
        EXPECT_FALSE(t().orderRebuilt()); // the rebuilt file was written
        ASSERT_TRUE(ws.closeAll().ok());
    }
}

TEST_F(OrderTest, ReplacedOrderIsWrittenBeforeItIsLeft)
{
    ASSERT_TRUE(t().createIndex(index, "posicao").ok());
    appendLines({2, 1});
    // The first file was created empty and has taken two keys since. Switching to another order
    // must write them out, as the first file is no longer attached when the tables close.
    ASSERT_TRUE(t().createIndex(dir.file("OTHER.I01"), "posicao").ok());
    reopenWithIndex(); // checks the first file agrees without a rebuild
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 2}));
}

TEST_F(OrderTest, IndexOfAnyExtensionAttaches)
{
    appendLines({2, 1});
    ASSERT_TRUE(t().createIndex(dir.file("lines.order"), "posicao").ok());
    ASSERT_TRUE(ws.closeAll().ok());
    ASSERT_TRUE(ws.open("ARQ", path).ok());
    ASSERT_TRUE(t().attachIndex(dir.file("lines.order")).ok());
    EXPECT_EQ(positionsInOrder(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(t().goBottom().ok());
    // One step past the last line leaves the table at eof, where no line is current and keyNo is
    // 0. Back at the top it is 1, on record 2, which holds the lower position.
    ASSERT_TRUE(t().skip().ok());
    EXPECT_EQ(t().keyNo(), 0u);
    ASSERT_TRUE(t().goTop().ok());
    EXPECT_EQ(t().keyNo(), 1u);
    EXPECT_EQ(t().recNo(), 2u);
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

TEST(OrderName, NamedOrderKeepsItsNameInCapitals)
{
    test::TempDir dir;
    ASSERT_TRUE(createTable(dir.file("T.DBF"), test::lineFields()).ok());
    Workspace ws;
    ASSERT_TRUE(ws.open("T", dir.file("T.DBF")).ok());
    ASSERT_TRUE(ws.table("T")->createIndex(dir.file("T.I01"), "linhas", "posicao", {}).ok());
    ASSERT_TRUE(ws.closeAll().ok());
    const std::vector<std::uint8_t> bytes = test::readBytes(dir.file("T.I01"));
    // The name has to end right before offset 0x600, so its six letters are the bytes 1530 to
    // 1535.
    EXPECT_EQ(std::string(bytes.begin() + 0x600 - 6, bytes.begin() + 0x600), "LINHAS");
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

// Orders on character (blank-filled, cut to 240 bytes), logical and date
// fields, enough keys for several levels: the file read back agrees with
// the table without a rebuild, and the walk follows the key bytes, then
// the record number.
TEST(OrderKinds, EveryFieldKindKeepsItsOrderThroughTheFile)
{
    test::TempDir dir;
    const std::string path = dir.file("T.DBF");
    ASSERT_TRUE(createTable(path, {{"texto", FieldType::Character, 256, 0},
                                   {"comando", FieldType::Character, 14, 0},
                                   {"vai", FieldType::Logical, 1, 0},
                                   {"dia", FieldType::Date, 8, 0}})
                    .ok());
    const std::uint32_t n = 600;
    std::vector<std::string> texts, commands;
    std::vector<bool> flags;
    std::vector<Date> days;
    {
        // The end of this scope writes and closes the table, which the openings below need.
        Workspace ws;
        ASSERT_TRUE(ws.open("T", path).ok());
        Table& t = *ws.table("T");
        for (std::uint32_t i = 0; i < n; ++i) {
            // Long shared prefixes, blanks inside and at the end, and texts
            // that differ only past the 240 bytes an order keeps.
            std::string text(230, 'a');
            // Only 97 different numbers, so keys tie often: records 2 and 99 both get "62" and
            // differ only in the letter at byte 251, past the kept 240. The record number must
            // then put 2 first.
            text += std::to_string((i * 7919u) % 97u);
            text.resize(250, ' ');
            text += static_cast<char>('A' + i % 26);
            if (i % 50 == 0)
                text.clear();
            // Every third command is blank, and the numbers sort as text: "Rolar 10" comes between
            // "Rolar 1" and "Rolar 2".
            const std::string command = i % 3 == 0 ? "" : "Rolar " + std::to_string(i % 11);
            // Every seventh date is left empty. The days stop at 28, so each of the others is
            // valid in any month.
            const Date day = i % 7 == 0
                                 ? Date{}
                                 : Date{2000 + static_cast<int>(i % 30),
                                        1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28)};
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putText("texto", text).ok());
            ASSERT_TRUE(t.putText("comando", command).ok());
            ASSERT_TRUE(t.putLogical("vai", i % 4 == 1).ok());
            ASSERT_TRUE(t.putDate("dia", day).ok());
            // Read back from the table rather than copied from the input, so the expected keys
            // include the blank filling.
            texts.push_back(t.text("texto").substr(0, 240));
            commands.push_back(t.text("comando"));
            flags.push_back(i % 4 == 1);
            days.push_back(day);
        }
    }
    struct Case {
        const char* field;
        std::function<bool(std::uint32_t, std::uint32_t)> less; // on 0-based record indexes
    };
    // Puts a date into one number that sorts as the date does: 6 June 2005 becomes 20050606.
    const auto dayNumber = [&](std::uint32_t i) {
        return days[i].year * 10000 + days[i].month * 100 + days[i].day;
    };
    const Case cases[] = {
        {"texto", [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; }},
        {"comando", [&](std::uint32_t a, std::uint32_t b) { return commands[a] < commands[b]; }},
        {"vai", [&](std::uint32_t a, std::uint32_t b) { return flags[a] < flags[b]; }},
        {"dia", [&](std::uint32_t a, std::uint32_t b) { return dayNumber(a) < dayNumber(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each field gets its own file, built and closed in the scope below. The later attach then
        // has to take the order from disk and not from memory.
        const std::string index = dir.file(std::string(c.field) + ".CDX");
        {
            Workspace ws;
            ASSERT_TRUE(ws.open("T", path).ok());
            ASSERT_TRUE(ws.table("T")->createIndex(index, c.field).ok());
        }
        std::vector<std::uint32_t> expected(n);
        for (std::uint32_t i = 0; i < n; ++i)
            expected[i] = i;
        // A stable sort keeps equal keys in record order, the same tie rule the index follows.
        // This matters most for "vai", which has just two different keys.
        std::stable_sort(expected.begin(), expected.end(), c.less);
        // The comparisons use indexes from 0, while the walk gives record numbers from 1.
        for (std::uint32_t& r : expected)
            ++r;
        Workspace ws;
        ASSERT_TRUE(ws.open("T", path).ok());
        Status st = ws.table("T")->attachIndex(index);
        ASSERT_TRUE(st.ok()) << st.message();
        EXPECT_FALSE(ws.table("T")->orderRebuilt());
        EXPECT_EQ(walk(*ws.table("T")), expected);
    }
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

// The ends of a walk in index order, both ways, with deleted lines hidden
// at both ends: skip(-1) from the first line stays there with bof set,
// skip(-1) from eof comes back to the last line, and keyNo counts the
// visible lines from the first one.
TEST(OrderEnds, SkipAtBothEndsAndKeyNoFollowTheOrder)
{
    test::TempDir dir;
    const std::string path = dir.file("ARQ001.DBC");
    ASSERT_TRUE(createTable(path, test::lineFields()).ok());
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", path).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.createIndex(dir.file("ARQ001.I01"), "posicao").ok());
    // Records 1..6 at positions 3, 0, 5, 2, 9, 4; records 2 (0) and 5 (9), the two ends, deleted.
    for (int p : {3, 0, 5, 2, 9, 4}) {
        ASSERT_TRUE(t.append().ok());
        ASSERT_TRUE(t.putNumber("posicao", p).ok());
    }
    for (std::uint32_t r : {2u, 5u}) {
        ASSERT_TRUE(t.goTo(r).ok());
        ASSERT_TRUE(t.deleteRecord().ok());
    }
    struct Case {
        bool descending;
        std::vector<std::uint32_t> visible; // in walk order
    };
    // Without the deleted ends, positions 2, 3, 4, 5 belong to records 4, 1, 6, 3.
    const Case cases[] = {{false, {4, 1, 6, 3}}, {true, {3, 6, 1, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descending ? "descending" : "ascending");
        t.setDescending(c.descending);
        EXPECT_EQ(t.keyCount(), 4u);
        ASSERT_TRUE(t.goTop().ok());
        ASSERT_TRUE(t.skip(-1).ok());
        EXPECT_TRUE(t.bof());
        EXPECT_FALSE(t.eof());
        EXPECT_EQ(t.recNo(), c.visible.front());
        for (std::size_t i = 0; i < c.visible.size(); ++i) {
            ASSERT_FALSE(t.eof());
            EXPECT_EQ(t.recNo(), c.visible[i]);
            // Counted along the walk, so record 4 is number 1 ascending and number 4 descending.
            EXPECT_EQ(t.keyNo(), i + 1);
            ASSERT_TRUE(t.skip().ok());
            // Any step forward must clear the bof left by the skip(-1) above.
            EXPECT_FALSE(t.bof());
        }
        EXPECT_TRUE(t.eof());
        EXPECT_EQ(t.keyNo(), 0u);
        ASSERT_TRUE(t.skip().ok());
        EXPECT_TRUE(t.eof());
        ASSERT_TRUE(t.skip(-1).ok());
        EXPECT_FALSE(t.eof());
        EXPECT_EQ(t.recNo(), c.visible.back());
        EXPECT_EQ(t.keyNo(), 4u);
        // From the last of four lines, two back is the second. Five back from there runs past the
        // start, so it stops on the first line with bof set.
        ASSERT_TRUE(t.skip(-2).ok());
        EXPECT_EQ(t.recNo(), c.visible[1]);
        ASSERT_TRUE(t.skip(-5).ok());
        EXPECT_TRUE(t.bof());
        EXPECT_EQ(t.recNo(), c.visible.front());
    }
}

} // namespace
} // namespace dbf
