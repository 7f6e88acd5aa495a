// Damaged, truncated and foreign files: every one gives a clear error or
// reads, never a crash, a hang or a read out of bounds (run under ASan).
#include "dbf_test_util.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace dbf {
namespace {

using test::TempDir;

// Opens `table` (and `index`, when given) and walks it both ways; a failure
// must name the file it concerns.
void openAndWalk(const std::string& table, const std::string& index)
{
    // A new workspace for each call, so nothing held open from one damaged copy carries over to
    // the next.
    Workspace ws;
    Status st = ws.open("T", table);
    if (!st.ok()) {
        EXPECT_NE(st.message().find(table), std::string::npos) << st.message();
        EXPECT_NE(st.code(), Error::None);
        return;
    }
    Table& t = *ws.table("T");
    // A refused index does not end the check: the table itself opened, so it is still walked
    // below, then without that index.
    if (!index.empty()) {
        st = t.attachIndex(index);
        if (!st.ok()) {
            EXPECT_NE(st.message().find(index), std::string::npos) << st.message();
            EXPECT_TRUE(st.code() == Error::Corrupt || st.code() == Error::NotATable)
                << st.message();
        }
    }
    const std::vector<std::uint32_t> forwards = test::walk(t);
    // A walk that came back to records it had already visited could exceed the record count.
    EXPECT_LE(forwards.size(), t.recCount());
    // Reading is capped at 20 records because this function runs again for each damaged position.
    for (std::size_t i = 0; i < forwards.size() && i < 20; ++i) {
        ASSERT_TRUE(t.goTo(forwards[i]).ok());
        // The text itself is not compared, since damage may have changed it; what counts is that
        // reading it stays within bounds.
        for (const FieldDef& f : t.fields())
            (void)t.text(f.name);
    }
    t.setDescending(true);
    EXPECT_EQ(test::walk(t).size(), forwards.size());
    (void)ws.closeAll();
}

// One parameter of the Damage tests. With an index given, the table stays intact and is opened
// first, so that the damaged index has something to attach to.
struct Target {
    const char* table;
    const char* index; // damaged file: the table itself when null
};

// Names the damaged file in test output instead of the bytes of the struct.
void PrintTo(const Target& t, std::ostream* os)
{
    *os << (t.index ? t.index : t.table);
}

// Positions worth damaging: headers and the first node byte by byte, the
// rest sampled.
bool worthDamaging(const Target& target, std::size_t at)
{
    // For a table, bytes 0 to 259 are all taken, then the multiples of 37, the first of them 296.
    if (!target.index)
        return at < 260 || at % 37 == 0;
    // Ranges are half open: in(0x400, 0x420) takes 0x400 to 0x41F. The tail 0x5F0 to 0x5FF is
    // included because a leaf stores its key text backwards from the end of its 512-byte page.
    const auto in = [at](std::size_t from, std::size_t to) { return at >= from && at < to; };
    const bool fileHeader = in(0, 0x18) || in(0x1F8, 0x200);
    const bool directory = in(0x400, 0x420) || in(0x5F0, 0x600);
    const bool tagHeader = in(0x600, 0x618) || in(0x7F6, 0x810);
    const bool firstNode = in(0xA00, 0xA30);
    return fileHeader || directory || tagHeader || firstNode || at % 61 == 0;
}

// Copies of the reference files, one of which (the victim) the test damages.
class Damage : public ::testing::TestWithParam<Target> {
protected:
    // All reference files are copied, not just the victim, because a damaged index needs its
    // intact table beside it. Each test gets its own fixture object and so its own directory.
    void SetUp() override { test::copyFixtures(dir.path()); }

    // Opens the damaged copy and walks every record of its table.
    void openDamaged() { openAndWalk(dir.file(target.table), target.index ? victim : ""); }

    // Members are initialised in the order they are declared, and each builds on earlier ones:
    // victimName needs target, original needs victimName, and victim needs both dir and
    // victimName. Keep this order.
    const Target target = GetParam();
    const std::string victimName = target.index ? target.index : target.table;
    // Read from the reference file and const, so each round starts from undamaged bytes whatever
    // the round before left in the victim.
    const std::vector<std::uint8_t> original = test::readBytes(test::fixture(victimName));
    TempDir dir;
    const std::string victim = dir.file(victimName);
};

TEST_P(Damage, TruncatedFileGivesAnErrorOrReads)
{
    // Lengths run from 0, an empty file, to one byte short of the whole; the full length would be
    // no truncation.
    for (std::size_t len = 0; len < original.size(); ++len) {
        if (!worthDamaging(target, len))
            continue;
        SCOPED_TRACE(len);
        test::writeBytes(
            victim, std::vector<std::uint8_t>(original.begin(),
                                              original.begin() + static_cast<std::ptrdiff_t>(len)));
        openDamaged();
    }
}

TEST_P(Damage, FlippedBytesGiveAnErrorOrRead)
{
    for (std::size_t at = 0; at < original.size(); ++at) {
        if (!worthDamaging(target, at))
            continue;
        // The masks invert the whole byte, change its lowest bit and change its highest bit: 0x03
        // becomes 0xFC, 0x02 and 0x83. This gives wildly wrong values as well as values off by
        // one. As no mask is zero, the byte always changes.
        for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            SCOPED_TRACE(at);
            std::vector<std::uint8_t> damaged = original;
            damaged[at] ^= mask;
            test::writeBytes(victim, damaged);
            openDamaged();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Damage,
                         ::testing::Values(Target{"ARQ002.DBC", nullptr},
                                           Target{"ARQCFG.SYS", nullptr},
                                           Target{"ARQ002.DBC", "ARQ002.I01"},
                                           Target{"ARQ003.DBC", "ARQ003.I01"}),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "ARQ002.DBC" becomes "ARQ002_DBC". The name must
                             // contain a dot, because find's result is used as an index unchecked,
                             // and two targets must not yield the same name.
                             std::string n = info.param.index ? info.param.index : info.param.table;
                             n[n.find('.')] = '_';
                             return n;
                         });

// The intact image that each header case starts from: two fields, 3 and 4 bytes wide, so with the
// deletion flag a record takes 1 + 3 + 4 = 8 bytes.
std::vector<std::uint8_t> smallTable()
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(format::encodeNewTable(
                    {{"posicao", FieldType::Numeric, 3, 0}, {"texto", FieldType::Character, 4, 0}},
                    "x", bytes)
                    .ok());
    return bytes;
}

TEST(Corrupt, HeadersThatLieAreNamed)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        Error code;
        // Part of the expected message. Several cases share the code Corrupt, so the words show
        // that the intended check refused the file and not another one.
        const char* words;
    };
    // The field descriptors start at byte 32 and take 32 bytes each, with the type at offset 11. A
    // header length of 40 therefore has no room for even one descriptor. A length of 80 holds the
    // first, which ends at 64, but cuts the second; the remaining field accounts for 1 + 3 = 4
    // bytes against the stored 8, which is why that case expects "record length". The case that
    // stores 9 disagrees with the same sum.
    const Case cases[] = {
        {"foreign version", [](auto& b) { b[0] = 0x8B; }, Error::NotATable, "version"},
        {"header longer than file", [](auto& b) { format::writeLe16(&b[8], 4000); }, Error::Corrupt,
         "header length"},
        {"header too short", [](auto& b) { format::writeLe16(&b[8], 40); }, Error::Corrupt,
         "header length"},
        {"record length", [](auto& b) { format::writeLe16(&b[10], 9); }, Error::Corrupt,
         "record length"},
        {"unknown field type", [](auto& b) { b[32 + 11] = 'M'; }, Error::NotATable, "type"},
        {"nameless field", [](auto& b) { b[32] = 0; }, Error::Corrupt, "name"},
        {"header cuts a descriptor off", [](auto& b) { format::writeLe16(&b[8], 80); },
         Error::Corrupt, "record length"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = smallTable();
        c.damage(bytes);
        const std::string path = dir.file("bad.dbf");
        test::writeBytes(path, bytes);
        Workspace ws;
        Status st = ws.open("T", path);
        EXPECT_EQ(st.code(), c.code) << st.message();
        EXPECT_NE(st.message().find(path), std::string::npos) << st.message();
        EXPECT_NE(st.message().find(c.words), std::string::npos) << st.message();
    }
}

TEST(Corrupt, IndexPointersThatLeaveTheFileOrLoopAreNamed)
{
    TempDir dir;
    const std::string table = dir.file("T.DBF");
    const std::string index = dir.file("T.CDX");
    ASSERT_TRUE(createTable(table, {{"posicao", FieldType::Numeric, 3, 0}}).ok());
    {
        Workspace ws;
        ASSERT_TRUE(ws.open("T", table).ok());
        // Enough keys to overflow a single leaf, so that the root becomes an interior node with
        // child pointers to damage. The values 0 to 399 still fit the three digits of posicao.
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(ws.table("T")->append().ok());
            ASSERT_TRUE(ws.table("T")->putNumber("posicao", i).ok());
        }
        ASSERT_TRUE(ws.table("T")->createIndex(index, "posicao").ok());
    }
    // Without the stamp, as another engine's file: attach reads every key.
    const std::vector<std::uint8_t> good = test::withoutStamp(test::readBytes(index));
    // The tag header at 0x600 begins with the position of the root node, low byte first.
    const std::uint32_t root = format::readLe32(&good[0x600]);
    // Attribute 1 means root without the leaf bit; a root that was also a leaf would hold 3 and
    // have no children, and firstChild below would point at unrelated bytes.
    ASSERT_EQ(format::readLe16(&good[root]), 1u) << "an interior root";
    // An interior entry is the key, a 4-byte record number and then the child's position, so the 4
    // skips the record number.
    const std::size_t firstChild = root + cdx::kInteriorEntries + cdx::kNumericKeyLength + 4;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* words;
    };
    // Interior entries store their numbers high byte first, unlike the headers: 0x7FFFFE00 is
    // written as 7F FF FE 00.
    const auto be32 = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    };
    // Pages are 512 bytes. 0xA01 is no multiple of that, while 0x100000 and 0x7FFFFE00 are, so
    // those two can be refused only for lying past the end. Pointing the first child back at the
    // root makes a cycle, which has to be noticed as a page met twice. An expression length of 600
    // exceeds the 512-byte pool.
    const Case cases[] = {
        {"root past the end", [](auto& b) { format::writeLe32(&b[0x600], 0x100000); },
         "not a page inside the file"},
        {"root unaligned", [](auto& b) { format::writeLe32(&b[0x600], 0xA01); },
         "not a page inside the file"},
        {"child points to its parent", [&](auto& b) { be32(&b[firstChild], root); }, "twice"},
        {"child past the end", [&](auto& b) { be32(&b[firstChild], 0x7FFFFE00); }, "not a page"},
        {"directory loops", [](auto& b) { format::writeLe32(&b[0], 0); }, "not a page"},
        {"tag header outside",
         [](auto& b) {
             // The first directory entry starts after the leaf's 24-byte header with the tag
             // header's position, low byte first, so these two bytes make it 0xF000, beyond the
             // end of this file.
             b[0x400 + 24] = 0x00;
             b[0x400 + 25] = 0xF0;
         },
         "not inside the file"},
        {"key length", [](auto& b) { format::writeLe16(&b[0x600 + 12], 300); }, "key length"},
        {"expression outside its pool", [](auto& b) { format::writeLe16(&b[0x600 + 508], 600); },
         "pool"},
        {"signature", [](auto& b) { b[15] = 0x21; }, "signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        test::writeBytes(index, bytes);
        Workspace ws;
        ASSERT_TRUE(ws.open("T", table).ok());
        Status st = ws.table("T")->attachIndex(index);
        // The damage must already be reported by attachIndex, not by a later walk.
        EXPECT_FALSE(st.ok());
        EXPECT_NE(st.message().find(index), std::string::npos) << st.message();
        EXPECT_NE(st.message().find(c.words), std::string::npos) << st.message();
        // A refused index must leave the table without an order, not with a half-attached one.
        EXPECT_FALSE(ws.table("T")->hasOrder());
    }
}

TEST(Corrupt, ForeignOrUnsupportedIndexIsRefused)
{
    TempDir dir;
    test::copyFixtures(dir.path());
    const std::string table = dir.file("ARQ002.DBC");
    std::vector<std::uint8_t> twoOrders = test::readBytes(dir.file("ARQ002.I01"));
    // A directory leaf naming two orders "A" and "B" (both on the one header).
    std::uint8_t* leaf = &twoOrders[0x400];
    // Clears the old entries and the old name at the page's end, keeping the 24-byte leaf header,
    // whose key count and free space are set next.
    std::fill(leaf + 24, leaf + 512, std::uint8_t{0});
    format::writeLe16(leaf + 2, 2);
    // Free space is the 512 - 24 = 488 bytes after the header, less two 3-byte entries and two
    // name bytes: 480.
    format::writeLe16(leaf + 12, 488 - 2 * 3 - 2);
    // In 0x90 the high four bits count trailing blanks and the low four the bytes shared with the
    // previous name: 1 letter + 9 blanks make a 10-character name, with nothing shared.
    const std::uint8_t entries[] = {0x00, 0x06, 0x90, 0x00, 0x06, 0x90}; // record 0x600, trail 9
    std::copy(std::begin(entries), std::end(entries), leaf + 24);
    // Names fill the page from its end downwards, so the first order's letter takes the last byte
    // and the second's the one before it.
    leaf[511] = 'A';
    leaf[510] = 'B';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* words;
    };
    const Case cases[] = {
        {"a table given as index", test::readBytes(table), "not a CDX"},
        {"empty file", {}, "too short"},
        {"two orders", twoOrders, "2 orders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string index = dir.file("X.I01");
        test::writeBytes(index, c.bytes);
        Workspace ws;
        ASSERT_TRUE(ws.open("T", table).ok());
        Status st = ws.table("T")->attachIndex(index);
        // NotATable rather than Corrupt: these files are of the wrong kind or hold more than the
        // engine supports.
        EXPECT_EQ(st.code(), Error::NotATable) << st.message();
        EXPECT_NE(st.message().find(index), std::string::npos) << st.message();
        EXPECT_NE(st.message().find(c.words), std::string::npos) << st.message();
    }
}

TEST(Corrupt, NoPermissionIsNamed)
{
    // Root passes the permission check, so the open below would succeed and prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which every file permits";
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    ASSERT_TRUE(createTable(path, {{"a", FieldType::Character, 1, 0}}).ok());
    // Replaces all permission bits with read for the owner, so it is the missing write access that
    // makes open fail.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Workspace ws;
    EXPECT_EQ(ws.open("T", path).code(), Error::Permission);
}

} // namespace
} // namespace dbf
