// The reference files written by another xBase engine, read against that
// engine's own listing of them (ARQUIVOS.dump).
#include "dbf_test_util.h"

#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbf {
namespace {

// One table of the dump, with its rows in the order listed, which is the order the test expects
// from a walk.
struct DumpedTable {
    std::string file;
    std::uint32_t recCount = 0;
    std::vector<std::string> fields; // "POSICAO:N3.0"
    // Decides whether the test attaches the table's .I01 file or walks without an index.
    bool hasOrder = false;
    std::string orderLine;
    struct Row {
        std::uint32_t recNo;
        // One cell per field, in field order, holding the hex of the value's listed text.
        std::vector<std::string> hex;
    };
    std::vector<Row> rows;
    // Compared with keyCount(), separately from recCount, the number of records in the table.
    std::uint32_t visible = 0;
};

// Parses line by line, choosing by the first word. Lines after a TABLE line fill in the table last
// added, so a TABLE line has to come before any ORDER, visible= or # line.
std::vector<DumpedTable> readDump()
{
    const std::string path = std::string(LUMORA_FIXTURES_DIR) + "/xbase/ARQUIVOS.dump";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<DumpedTable> tables;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "TABLE") {
            DumpedTable t;
            words >> t.file;
            // Drops the directory part. Without a slash, find gives npos, and npos + 1 wraps to 0,
            // which keeps the whole name.
            t.file = t.file.substr(t.file.find('/') + 1);
            while (words >> word) {
                if (word.rfind("rec=", 0) == 0)
                    t.recCount = static_cast<std::uint32_t>(std::stoul(word.substr(4)));
                else if (word.rfind("fields=", 0) == 0)
                    t.fields.push_back(word.substr(7));
                else
                    t.fields.push_back(word);
            }
            tables.push_back(t);
        } else if (word == "ORDER") {
            tables.back().hasOrder = true;
            tables.back().orderLine = line;
        } else if (word.rfind("visible=", 0) == 0) {
            tables.back().visible = static_cast<std::uint32_t>(std::stoul(word.substr(8)));
        } else if (!word.empty() && word[0] == '#') {
            DumpedTable::Row row;
            row.recNo = static_cast<std::uint32_t>(std::stoul(word.substr(1)));
            std::string rest = line.substr(line.find('|') + 1);
            std::istringstream cells(rest);
            std::string cell;
            // An empty cell between two bars is kept as an empty string, so later cells stay
            // aligned with their fields; a bar at the very end adds no cell.
            while (std::getline(cells, cell, '|'))
                row.hex.push_back(cell);
            tables.back().rows.push_back(row);
        }
    }
    return tables;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taking each byte as unsigned keeps values from 0x80 up from becoming negative indexes into
    // digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A field's value as the reference engine lists it.
std::string shown(const Table& t, const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Logical: return t.logical(f.name) ? ".T." : ".F.";
    // A number is formatted again from its value with the field's own width and decimals, whereas
    // the default branch takes text as stored, padding blanks included.
    case FieldType::Numeric: return format::formatNumber(t.number(f.name), f.width, f.decimals);
    default: return t.text(f.name);
    }
}

std::string typeLetter(FieldType t)
{
    // The cast works because the enumerators' values are the type letters themselves, such as 'N'
    // for Numeric.
    return std::string(1, static_cast<char>(t));
}

TEST(Fixtures, EveryTableReadsAsTheReferenceEngineListsIt)
{
    const std::vector<DumpedTable> dump = readDump();
    // Without this count, a dump that parsed to no tables would let the loop below pass without
    // checking anything.
    ASSERT_EQ(dump.size(), 10u);
    test::TempDir dir;
    test::copyFixtures(dir.path());
    for (const DumpedTable& d : dump) {
        SCOPED_TRACE(d.file);
        const std::string path = dir.file(d.file);
        // Taken before the open, so the final comparison also covers whatever opening the table
        // might write.
        const std::vector<std::uint8_t> before = test::readBytes(path);
        Workspace ws;
        Status st = ws.open("T", path);
        ASSERT_TRUE(st.ok()) << st.message();
        Table& t = *ws.table("T");
        EXPECT_EQ(t.recCount(), d.recCount);
        ASSERT_EQ(t.fields().size(), d.fields.size());
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            const FieldDef& f = t.fields()[i];
            EXPECT_EQ(f.name + ":" + typeLetter(f.type) + std::to_string(f.width) + "." +
                          std::to_string(f.decimals),
                      d.fields[i]);
        }
        std::string indexPath;
        if (d.hasOrder) {
            // Swaps the three-letter extension: ARQ002.DBC becomes ARQ002.I01.
            indexPath = path.substr(0, path.size() - 3) + "I01";
            st = t.attachIndex(indexPath);
            ASSERT_TRUE(st.ok()) << st.message();
            // A rebuilt order would also walk correctly, so this is what shows that the other
            // engine's index itself was accepted.
            EXPECT_FALSE(t.orderRebuilt());
            EXPECT_FALSE(t.descending());
        }
        // Read after attachIndex, so the comparison at the end covers the walk and the close.
        std::vector<std::uint8_t> indexBefore =
            indexPath.empty() ? std::vector<std::uint8_t>{} : test::readBytes(indexPath);
        EXPECT_EQ(t.keyCount(), d.visible);
        ASSERT_TRUE(t.goTop().ok());
        for (const DumpedTable::Row& row : d.rows) {
            ASSERT_FALSE(t.eof());
            EXPECT_EQ(t.recNo(), row.recNo);
            ASSERT_EQ(row.hex.size(), t.fields().size());
            for (std::size_t i = 0; i < row.hex.size(); ++i)
                EXPECT_EQ(toHex(shown(t, t.fields()[i])), row.hex[i])
                    << t.fields()[i].name << " of #" << row.recNo;
            ASSERT_TRUE(t.skip().ok());
        }
        // Together with the eof check inside the loop, this makes the walk exactly as long as the
        // listing.
        EXPECT_TRUE(t.eof());
        // Closing comes before the bytes are compared, so that anything written on close would
        // show up.
        ASSERT_TRUE(ws.closeAll().ok());
        // Reading writes nothing.
        EXPECT_EQ(test::readBytes(path), before);
        if (!indexPath.empty()) {
            EXPECT_EQ(test::readBytes(indexPath), indexBefore);
        }
    }
}

TEST(Fixtures, DescendingWalkIsTheAscendingWalkReversed)
{
    // Equal keys come in record-number order ascending, and backwards
    // descending, as the reference engine walks its tree backwards.
    test::TempDir dir;
    test::copyFixtures(dir.path());
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ002.DBC")).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.attachIndex(dir.file("ARQ002.I01")).ok());
    const std::vector<std::uint32_t> asc = test::walk(t);
    t.setDescending(true);
    const std::vector<std::uint32_t> desc = test::walk(t);
    EXPECT_EQ(asc, (std::vector<std::uint32_t>{2, 1, 4, 5}));
    EXPECT_EQ(desc, (std::vector<std::uint32_t>{5, 4, 1, 2}));
    ASSERT_TRUE(t.goBottom().ok());
    EXPECT_EQ(t.recNo(), 2u);
    // keyNo counts in the current direction: record 2 is first ascending but fourth of four when
    // descending.
    EXPECT_EQ(t.keyNo(), 4u);
}

TEST(Fixtures, DescendingOrderOfAnotherEngineStaysDescending)
{
    // The reference engine marks a descending order in its tag header alone
    // and stores the keys ascending, as for any other order.
    test::TempDir dir;
    test::copyFixtures(dir.path());
    const std::string index = dir.file("ARQ002.I01");
    std::vector<std::uint8_t> bytes = test::readBytes(index);
    // The word at offset 502 of the tag header holds the direction, 0 for ascending and 1 for
    // descending. Nothing else changes, so the stored keys keep their ascending order.
    format::writeLe16(&bytes[0x600 + 502], 1);
    test::writeBytes(index, bytes);
    {
        // The inner scope ends this workspace before the index is read back as bytes and opened
        // again.
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ002.DBC")).ok());
        Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.attachIndex(index).ok());
        EXPECT_FALSE(t.orderRebuilt());
        EXPECT_TRUE(t.descending());
        EXPECT_EQ(test::walk(t), (std::vector<std::uint32_t>{5, 4, 1, 2}));
        ASSERT_TRUE(t.goTo(2).ok());
        // 7 becomes the highest position, which moves record 2 from the end of the descending walk
        // to its front, as the last check expects.
        ASSERT_TRUE(t.putNumber("posicao", 7).ok());
        ASSERT_TRUE(t.commit().ok());
    }
    // Written back, the order is still marked descending.
    EXPECT_EQ(format::readLe16(&test::readBytes(index)[0x600 + 502]), 1u);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ002.DBC")).ok());
    ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
    EXPECT_TRUE(ws.table("ARQ")->descending());
    EXPECT_EQ(test::walk(*ws.table("ARQ")), (std::vector<std::uint32_t>{2, 5, 4, 1}));
}

TEST(Fixtures, SeveralLevelOrderIsReadWholeAndInOrder)
{
    test::TempDir dir;
    test::copyFixtures(dir.path());
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", dir.file("ARQ003.DBC")).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.attachIndex(dir.file("ARQ003.I01")).ok());
    EXPECT_FALSE(t.orderRebuilt());
    double last = -1;
    std::uint32_t lastRec = 0, n = 0;
    // walk returns a finished list, so the goTo calls in the body do not disturb the iteration.
    for (std::uint32_t rec : test::walk(t)) {
        ASSERT_TRUE(t.goTo(rec).ok());
        const double p = t.number("posicao");
        // Positions may repeat, but within equal ones the record number has to rise.
        EXPECT_TRUE(p > last || (p == last && t.recNo() > lastRec));
        last = p;
        lastRec = t.recNo();
        ++n;
    }
    // Catches a skipped or cut-off part of the tree, which the order check alone would not notice.
    EXPECT_EQ(n, 999u);
}

} // namespace
} // namespace dbf

namespace dbf {
namespace {

// Single-page orders have one layout only; bigger trees may split otherwise.
TEST(Fixtures, IndexWeBuildIsTheReferenceEnginesByteForByte)
{
    for (const char* name : {"ARQ001", "ARQ002", "ARQ005"}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        test::copyFixtures(dir.path());
        const std::string index = dir.file(std::string(name) + ".I01");
        // With the copied index gone, the bytes compared below can only come from createIndex.
        std::filesystem::remove(index);
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", dir.file(std::string(name) + ".DBC")).ok());
        ASSERT_TRUE(ws.table("ARQ")->createIndex(index, "posicao").ok());
        ASSERT_TRUE(ws.closeAll().ok());
        // Ours carries its stamp in bytes the other engine leaves zero.
        const auto ours = test::withoutStamp(test::readBytes(index));
        const auto theirs = test::readBytes(test::fixture(std::string(name) + ".I01"));
        // Equal sizes also keep the scan below inside both buffers, as it tests only the length of
        // ours.
        ASSERT_EQ(ours.size(), theirs.size());
        std::size_t firstDiff = 0;
        while (firstDiff < ours.size() && ours[firstDiff] == theirs[firstDiff])
            ++firstDiff;
        // The scan reaches the end only when all bytes match; otherwise the message gives one
        // offset to look up in the layout instead of two full buffers.
        EXPECT_EQ(firstDiff, ours.size()) << "first difference at byte " << firstDiff;
    }
}

} // namespace
} // namespace dbf
