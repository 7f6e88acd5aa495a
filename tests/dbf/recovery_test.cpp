// What a power cut or a damaged disk can leave behind: an index that cannot
// be read is built again from its table, and a table cut short or counted
// past its end opens with the whole records it holds. Both start from the
// reference engine's files.
#include "dbf_test_util.h"

#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {
namespace {

using test::TempDir;

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderLength = 194; // a line table's: 5 fields
constexpr std::size_t kRecordLength = 276;

// "<posicao> <comando>" of every visible line in the current order.
std::vector<std::string> lines(Table& t)
{
    std::vector<std::string> out;
    for (std::uint32_t r : test::walk(t)) {
        EXPECT_TRUE(t.goTo(r).ok());
        std::string command = t.text("comando");
        command.erase(command.find_last_not_of(' ') + 1);
        out.push_back(std::to_string(static_cast<int>(t.number("posicao"))) + " " + command);
    }
    return out;
}

// ARQ002 as the reference dump lists it: record 3 is deleted.
const std::vector<std::string> kPanelLines = {"1 Subir", "2 Hor\xE1rio", "3 Rolar", "3 Limpar"};

class Recovery : public ::testing::Test {
protected:
    void SetUp() override { test::copyFixtures(dir.path()); }

    TempDir dir;
    const std::string table = dir.file("ARQ002.DBC");
    const std::string index = dir.file("ARQ002.I01");
};

TEST_F(Recovery, IndexThatCannotBeReadIsBuiltAgainFromItsTable)
{
    struct Case {
        std::string_view name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"root page zeroed",
         [](Bytes& b) { std::fill(b.begin() + 0xA00, b.end(), std::uint8_t{0}); }},
        {"leaf claims keys past its page", [](Bytes& b) { format::writeLe16(&b[0xA00 + 2], 400); }},
        {"signature of another format", [](Bytes& b) { b[15] = 0x21; }},
        {"key length no field has", [](Bytes& b) { format::writeLe16(&b[0x600 + 12], 300); }},
        {"key expression garbled", [](Bytes& b) { b[0x800 + 3] = 'X'; }},
        {"directory pointing outside", [](Bytes& b) { format::writeLe32(&b[0], 0x7FFFFE00); }},
        {"cut short", [](Bytes& b) { b.resize(2000); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    const Bytes good = test::readBytes(index);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeChanged(index, good, c.damage);
        {
            Workspace ws;
            ASSERT_TRUE(ws.open("ARQ", table).ok());
            // Without a key to build on, the damage is reported as before.
            EXPECT_FALSE(ws.table("ARQ")->attachIndex(index).ok());
            Status st = ws.table("ARQ")->attachIndex(index, "posicao");
            ASSERT_TRUE(st.ok()) << st.message();
            EXPECT_TRUE(ws.table("ARQ")->orderRebuilt());
            EXPECT_EQ(lines(*ws.table("ARQ")), kPanelLines);
        }
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
        EXPECT_FALSE(ws.table("ARQ")->orderRebuilt());
        EXPECT_EQ(lines(*ws.table("ARQ")), kPanelLines);
        ASSERT_TRUE(ws.closeAll().ok());
        test::checkIndexTree(test::readBytes(index), 5);
    }
}

TEST_F(Recovery, SeveralLevelIndexWithADamagedPageIsBuiltAgain)
{
    const std::string big = dir.file("ARQ003.I01");
    Bytes bytes = test::readBytes(big);
    const std::uint32_t root = format::readLe32(&bytes[0x600]);
    ASSERT_EQ(format::readLe16(&bytes[root]), 1u) << "an interior root";
    // The first child pointer (big-endian, after key and record) leads nowhere.
    bytes[root + 12 + 8 + 4] = 0x7F;
    test::writeBytes(big, bytes);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ003.DBC")).ok());
    ASSERT_TRUE(ws.table("ARQ")->attachIndex(big, "posicao").ok());
    EXPECT_TRUE(ws.table("ARQ")->orderRebuilt());
    EXPECT_EQ(test::walk(*ws.table("ARQ")).size(), 999u);
    ASSERT_TRUE(ws.closeAll().ok());
    test::checkIndexTree(test::readBytes(big), 999, 2);
}

TEST_F(Recovery, OrdersThisEngineCannotKeepAreStillRefused)
{
    Bytes unique = test::readBytes(index);
    unique[0x600 + 14] |= 0x01;
    test::writeBytes(index, unique);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    EXPECT_EQ(ws.table("ARQ")->attachIndex(index, "posicao").code(), Error::NotATable);
    EXPECT_EQ(test::readBytes(index), unique);
}

TEST_F(Recovery, TableCutShortOrCountedPastItsEndOpensWithItsWholeRecords)
{
    struct Case {
        std::string_view name;
        std::function<void(Bytes&)> damage;
        std::vector<std::string> lines;
    };
    const auto cut = [](std::size_t records, std::size_t partial) {
        return [=](Bytes& b) { b.resize(kHeaderLength + records * kRecordLength + partial); };
    };
    const Case cases[] = {
        {"last record cut short", cut(4, 100), {"1 Subir", "2 Hor\xE1rio", "3 Rolar"}},
        {"header counts two more", [](Bytes& b) { format::writeLe32(&b[4], 7); }, kPanelLines},
        {"counted past a cut end",
         [&](Bytes& b) {
             cut(2, 0)(b);
             format::writeLe32(&b[4], 5);
         },
         {"1 Subir", "2 Hor\xE1rio"}},
        {"end byte lost with half a record", cut(1, 1), {"2 Hor\xE1rio"}},
    };
    const Bytes good = test::readBytes(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeChanged(table, good, c.damage);
        test::writeBytes(index, test::readBytes(test::fixture("ARQ002.I01")));
        std::size_t records = 0;
        {
            Workspace ws;
            Status st = ws.open("ARQ", table);
            ASSERT_TRUE(st.ok()) << st.message();
            Table& t = *ws.table("ARQ");
            records = t.recCount();
            ASSERT_TRUE(t.attachIndex(index, "posicao").ok());
            EXPECT_EQ(lines(t), c.lines);
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", 9).ok());
            ASSERT_TRUE(t.putText("comando", "Fixa").ok());
            ASSERT_TRUE(t.commit().ok());
        }
        // The commit left a file that agrees with itself and with its index.
        const Bytes after = test::readBytes(table);
        ASSERT_EQ(after.size(), kHeaderLength + (records + 1) * kRecordLength + 1);
        EXPECT_EQ(format::readLe32(&after[4]), records + 1);
        EXPECT_EQ(after.back(), format::kEndOfFile);
        test::checkIndexTree(test::readBytes(index), records + 1);
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
        EXPECT_FALSE(ws.table("ARQ")->orderRebuilt());
        std::vector<std::string> expected = c.lines;
        expected.push_back("9 Fixa");
        EXPECT_EQ(lines(*ws.table("ARQ")), expected);
    }
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

// Records are read as they are first visited: a table cut short behind the
// engine's back after it opened (by another program) reads blank where the
// records are gone, and nothing is written over the file while that stands.
TEST(RecoveryLater, RecordsGoneAfterTheOpenAreReportedAndNothingIsWritten)
{
    test::TempDir dir;
    test::copyFixtures(dir.path());
    const std::string table = dir.file("ARQ003.DBC");
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_EQ(t.recCount(), 999u);
    std::filesystem::resize_file(table, kHeaderLength + 10 * kRecordLength);
    const Bytes cut = test::readBytes(table);

    ASSERT_TRUE(t.goTo(900).ok());
    EXPECT_EQ(t.text("comando"), std::string(14, ' '));
    ASSERT_TRUE(t.putNumber("posicao", 5).ok());
    const Status st = t.commit();
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find(table), std::string::npos) << st.message();
    EXPECT_FALSE(ws.closeAll().ok());
    EXPECT_EQ(test::readBytes(table), cut);
}

} // namespace
} // namespace dbf
