// The bytes of a small table and its index as this engine writes them,
// checked against the published DBF and CDX layouts.
#include "dbf_test_util.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace dbf {
namespace {

using test::le16;
using test::le32;
using test::str;

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        written = std::time(nullptr);
        ASSERT_TRUE(createTable(table, test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", table).ok());
        Table& t = *ws.table("ARQ");
        for (int p : {5, 1}) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", p).ok());
            ASSERT_TRUE(t.putText("texto", std::string(256, 'A' + p)).ok());
        }
        ASSERT_TRUE(t.createIndex(index, "posicao").ok());
        ASSERT_TRUE(ws.closeAll().ok());
        dbf = test::readBytes(table);
        cdx = test::readBytes(index);
    }

    test::TempDir dir;
    const std::string table = dir.file("ARQ001.DBC");
    const std::string index = dir.file("ARQ001.I01");
    std::vector<std::uint8_t> dbf, cdx;
    std::time_t written = 0; // just before the files were written
};

// Year since 1900, month and day of a moment, as a header stores them.
std::vector<int> headerDate(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    return {tm.tm_year, tm.tm_mon + 1, tm.tm_mday};
}

TEST_F(Layout, TableBytes)
{
    const std::size_t headerLength = 32 + 5 * 32 + 2;
    const std::size_t recordLength = 1 + 3 + 14 + 1 + 1 + 256;
    ASSERT_EQ(dbf.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(dbf[0], 0x03);
    // The date of the writing (years since 1900), on either side of a midnight that fell during it.
    const std::vector<int> stored{dbf[1], dbf[2], dbf[3]};
    EXPECT_TRUE(stored == headerDate(written) || stored == headerDate(std::time(nullptr)))
        << stored[0] << "-" << stored[1] << "-" << stored[2];
    EXPECT_EQ(le32(dbf, 4), 2u);
    EXPECT_EQ(le16(dbf, 8), headerLength);
    EXPECT_EQ(le16(dbf, 10), recordLength);
    for (std::size_t i = 12; i < 32; ++i)
        EXPECT_EQ(dbf[i], 0) << "header byte " << i;

    struct Field {
        const char* name;
        char type;
        std::uint8_t length, decimals;
    };
    const Field fields[] = {{"POSICAO", 'N', 3, 0},
                            {"COMANDO", 'C', 14, 0},
                            {"EFEITO", 'C', 1, 0},
                            {"TEMPO", 'N', 1, 0},
                            {"TEXTO", 'C', 0x00, 0x01}}; // 256: high byte in the decimals byte
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(fields[i].name);
        const std::size_t d = 32 + 32 * i;
        std::string name = fields[i].name;
        name.resize(11, '\0');
        EXPECT_EQ(str(dbf, d, 11), name);
        EXPECT_EQ(dbf[d + 11], fields[i].type);
        EXPECT_EQ(dbf[d + 16], fields[i].length);
        EXPECT_EQ(dbf[d + 17], fields[i].decimals);
        for (std::size_t k : {12u, 13u, 14u, 15u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u,
                              28u, 29u, 30u, 31u})
            EXPECT_EQ(dbf[d + k], 0) << "descriptor byte " << k;
    }
    EXPECT_EQ(dbf[headerLength - 2], 0x0D);
    EXPECT_EQ(dbf[headerLength - 1], 0x00);
    EXPECT_EQ(str(dbf, headerLength, 1 + 3 + 14 + 1 + 1), "   5" + std::string(14 + 1 + 1, ' '));
    EXPECT_EQ(str(dbf, headerLength + 20, 256), std::string(256, 'F'));
    EXPECT_EQ(str(dbf, headerLength + recordLength, 4), "   1");
    EXPECT_EQ(dbf.back(), 0x1A);
}

TEST_F(Layout, IndexBytes)
{
    ASSERT_EQ(cdx.size(), 3072u); // file header, directory, tag header, one root leaf
    // File header: the tag directory.
    EXPECT_EQ(le32(cdx, 0), 0x400u);
    EXPECT_EQ(le32(cdx, 4), 0u);
    EXPECT_EQ(le16(cdx, 12), 10u);
    EXPECT_EQ(cdx[14], 0xE0);
    EXPECT_EQ(cdx[15], 0x01);
    EXPECT_EQ(le16(cdx, 16), 1024u);
    EXPECT_EQ(le16(cdx, 18), 512u);
    EXPECT_EQ(str(cdx, 20, 4), "RCHB");
    // Directory root leaf with one entry naming the tag after the file.
    EXPECT_EQ(le16(cdx, 0x400), 3u);
    EXPECT_EQ(le16(cdx, 0x402), 1u);
    EXPECT_EQ(le32(cdx, 0x404), 0xFFFFFFFFu);
    EXPECT_EQ(le32(cdx, 0x408), 0xFFFFFFFFu);
    EXPECT_EQ(le16(cdx, 0x40C), 488u - 3u - 6u);
    EXPECT_EQ(str(cdx, 0x418, 6), std::string("\x00\x06\x40", 3) + std::string(3, '\0'));
    EXPECT_EQ(str(cdx, 0x600 - 6, 6), "ARQ001");
    // Tag header: key length 8, compact compound, ascending, key "posicao".
    EXPECT_EQ(le32(cdx, 0x600), 0xA00u);
    EXPECT_EQ(le16(cdx, 0x60C), 8u);
    EXPECT_EQ(cdx[0x60E], 0x60);
    EXPECT_EQ(cdx[0x60F], 0x01);
    EXPECT_EQ(le16(cdx, 0x600 + 502), 0u);
    EXPECT_EQ(le16(cdx, 0x600 + 504), 8u);
    EXPECT_EQ(le16(cdx, 0x600 + 506), 1u);
    EXPECT_EQ(le16(cdx, 0x600 + 508), 0u);
    EXPECT_EQ(le16(cdx, 0x600 + 510), 8u);
    EXPECT_EQ(str(cdx, 0x800, 9), std::string("posicao\0\0", 9));
    // Root leaf: keys 1 (record 2) and 5 (record 1), trailing zeros dropped.
    const std::size_t leaf = 0xA00;
    EXPECT_EQ(le16(cdx, leaf), 3u);
    EXPECT_EQ(le16(cdx, leaf + 2), 2u);
    EXPECT_EQ(str(cdx, leaf + 14, 10), std::string("\xFF\xFF\x00\x00\x0F\x0F\x10\x04\x04\x03", 10));
    // 1.0 is BF F0 00.., 5.0 is C0 14 00..: both keep two bytes, trail 6.
    EXPECT_EQ(str(cdx, leaf + 24, 6), std::string("\x02\x00\x60\x01\x00\x60", 6));
    EXPECT_EQ(str(cdx, 512 * 6 - 4, 4), std::string("\xC0\x14\xBF\xF0", 4));
    EXPECT_EQ(le16(cdx, leaf + 12), 488u - 2u * 3u - 4u);
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

TEST(LayoutTree, ReferenceEnginesIndexPassesTheChecks)
{
    test::checkIndexTree(test::readBytes(test::fixture("ARQ003.I01")), 999, 2);
}

TEST(LayoutTree, SeveralLevelIndexKeepsEveryRuleOfTheFormat)
{
    struct Case {
        const char* name;
        std::uint32_t records;
    };
    const Case cases[] = {{"two levels", 999}, {"three levels", 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ASSERT_TRUE(createTable(dir.file("T.DBF"), {{"posicao", FieldType::Numeric, 5, 0}}).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("T", dir.file("T.DBF")).ok());
        Table& t = *ws.table("T");
        for (std::uint32_t i = 0; i < c.records; ++i) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", static_cast<double>((i * 7919u) % 997u) - 400).ok());
        }
        ASSERT_TRUE(t.createIndex(dir.file("T.CDX"), "posicao").ok());
        // Changes after the build go through the maintained order too.
        ASSERT_TRUE(t.goTo(5).ok());
        ASSERT_TRUE(t.putNumber("posicao", 12345).ok());
        ASSERT_TRUE(ws.closeAll().ok());
        test::checkIndexTree(test::readBytes(dir.file("T.CDX")), c.records, 2);
    }
}

} // namespace
} // namespace dbf
