/*
 * Gives the DBF tests scratch directories, small tables, raw byte access and a CDX checker. Table
 * contents are built through Workspace and Table, while checkIndexTree decodes an index from its
 * bytes with le16, le32, be32 and leafKeys, so an engine error in reading cannot hide one in
 * writing. The usual path is a table built in a TempDir, closed, loaded with readBytes and then
 * inspected or altered. The byte readers do no bounds checks, so offsets must lie inside the
 * buffer.
 */
#include "dbf_test_util.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dbf::test {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "lumora-dbf-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the string's own buffer and why
    // m_path is set afterwards.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::uint32_t> walk(Table& t)
{
    std::vector<std::uint32_t> recs;
    EXPECT_TRUE(t.goTop().ok());
    // The size bound ends a walk over an order that loops. With 4 records it stops at 5 entries,
    // one too many for a caller's comparison to pass.
    while (!t.eof() && recs.size() <= t.recCount()) {
        recs.push_back(t.recNo());
        EXPECT_TRUE(t.skip().ok());
    }
    return recs;
}

std::vector<FieldDef> lineFields()
{
    // The last width, 256, is one more than a single length byte can hold, so these fields also
    // exercise the two-byte character width.
    return {
        {"posicao", FieldType::Numeric, 3, 0},   {"comando", FieldType::Character, 14, 0},
        {"efeito", FieldType::Character, 1, 0},  {"tempo", FieldType::Numeric, 1, 0},
        {"texto", FieldType::Character, 256, 0},
    };
}

void makeLineTable(const std::string& table, const std::string& index,
                   const std::vector<int>& positions)
{
    ASSERT_TRUE(createTable(table, lineFields()).ok());
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", table).ok());
    Table& t = *ws.table("ARQ");
    // The index is created while the table is empty, so the keys enter through the maintenance
    // done on append and change, not through a build over existing records.
    ASSERT_TRUE(t.createIndex(index, "posicao").ok());
    for (int p : positions) {
        ASSERT_TRUE(t.append().ok());
        ASSERT_TRUE(t.putNumber("posicao", p).ok());
    }
    ASSERT_TRUE(ws.closeAll().ok());
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file, a fixture above all, must fail the test that needs it
    // with its name, not hand it an empty buffer to index into.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator delivers raw bytes; a formatted istream_iterator would skip those that
    // look like whitespace.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeChanged(const std::string& path, std::vector<std::uint8_t> bytes,
                  const std::function<void(std::vector<std::uint8_t>&)>& change)
{
    change(bytes);
    writeBytes(path, bytes);
}

std::vector<std::uint8_t> withoutStamp(std::vector<std::uint8_t> bytes)
{
    // A buffer too short to hold the whole tag header comes back unchanged.
    if (bytes.size() >= cdx::kEncodedTagHeader + cdx::kHeaderSize)
        cdx::writeStamp(bytes.data() + cdx::kEncodedTagHeader, nullptr);
    return bytes;
}

std::string testName(std::string name)
{
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

std::string fixture(const std::string& name)
{
    return std::string(LUMORA_FIXTURES_DIR) + "/xbase/ARQUIVOS/" + name;
}

void copyFixtures(const std::filesystem::path& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LUMORA_FIXTURES_DIR) +
                                                                 "/xbase/ARQUIVOS")) {
        const auto target = dir / entry.path().filename();
        std::filesystem::copy_file(entry.path(), target,
                                   std::filesystem::copy_options::overwrite_existing);
        // copy_file can carry over a read-only mode from the fixture, which would stop tests that
        // open or patch their copy.
        std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_write);
    }
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more
    // would overflow.
    return le16(b, at) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}
std::string str(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

namespace {

// Interior entries store record numbers and child offsets high byte first, unlike the page header
// fields that le16 and le32 read.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (static_cast<std::uint32_t>(b[at]) << 24) |
           (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// A leaf key at its full length, with the shared prefix and the trailing zeros put back.
struct Key {
    std::string bytes;
    std::uint32_t rec = 0;
};

// An independent reading of one leaf that also checks what the other
// engines insist on: exact free space, masks that match the bit widths, no
// prefix on the first key.
std::vector<Key> leafKeys(const std::vector<std::uint8_t>& b, std::size_t page, std::size_t keyLen)
{
    const std::size_t n = le16(b, page + 2);
    const unsigned recBits = b[page + 20], dupBits = b[page + 21], trailBits = b[page + 22];
    const std::size_t bytes = b[page + 23];
    // Masks and widths must agree. For widths 16, 4 and 4 the masks are 0xFFFF, 0x0F and 0x0F, and
    // the 24 bits fill 3 bytes per entry.
    EXPECT_EQ(le32(b, page + 14), (1u << recBits) - 1);
    EXPECT_EQ(b[page + 18], (1u << dupBits) - 1);
    EXPECT_EQ(b[page + 19], (1u << trailBits) - 1);
    EXPECT_EQ(recBits + dupBits + trailBits, 8 * bytes);
    std::vector<Key> keys;
    std::string previous(keyLen, '\0');
    // Key text is packed from the page's end downwards while the entries grow upwards from byte
    // 24, so pos starts just past the page.
    std::size_t pos = page + 512, stored = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < bytes; ++k)
            v |= static_cast<std::uint64_t>(b[page + 24 + i * bytes + k]) << (8 * k);
        // The record number sits in the low bits, then the duplicate count, then the trailing
        // count. Bytes 02 00 60 with widths 16, 4 and 4 give v = 0x600002: record 2, dup 0, trail
        // 6, so an 8-byte key stores 2 bytes.
        const std::uint32_t rec = static_cast<std::uint32_t>(v & ((1ull << recBits) - 1));
        const std::size_t dup = (v >> recBits) & ((1u << dupBits) - 1);
        const std::size_t trail = (v >> (recBits + dupBits)) & ((1u << trailBits) - 1);
        if (i == 0) {
            EXPECT_EQ(dup, 0u);
        }
        const std::size_t middle = keyLen - dup - trail;
        pos -= middle;
        stored += middle;
        Key key{previous.substr(0, dup) + str(b, pos, middle) + std::string(trail, '\0'), rec};
        previous = key.bytes;
        keys.push_back(key);
    }
    // 488 is the 512-byte page less its 24-byte header. Two 3-byte entries with 4 stored key bytes
    // leave 478.
    EXPECT_EQ(le16(b, page + 12), 488 - n * bytes - stored) << "free space of leaf " << page;
    return keys;
}

} // namespace

// Walks the tree level by level: sibling links on every level, the root bit
// on the root only, each interior entry the exact last key and record of its
// child, all leaves on one level, keys in (key, record) order.
void checkIndexTree(const std::vector<std::uint8_t>& b, std::size_t expectedKeys, int minDepth)
{
    const std::size_t keyLen = le16(b, 0x600 + 12);
    std::vector<std::size_t> level{le32(b, 0x600)};
    std::vector<Key> all;
    int depth = 0;
    while (!level.empty()) {
        // Bounds the descent, since child offsets that form a cycle would otherwise never reach a
        // leaf level.
        ASSERT_LT(++depth, 10);
        std::vector<std::size_t> next;
        const bool leaves = (le16(b, level[0]) & 2) != 0;
        for (std::size_t k = 0; k < level.size(); ++k) {
            const std::size_t page = level[k];
            const std::uint16_t attr = le16(b, page);
            EXPECT_EQ((attr & 2) != 0, leaves) << "leaves on one level only";
            EXPECT_EQ((attr & 1) != 0, depth == 1) << "root bit on the root only";
            EXPECT_EQ(le32(b, page + 4), k == 0 ? 0xFFFFFFFFu : level[k - 1]);
            EXPECT_EQ(le32(b, page + 8), k + 1 == level.size() ? 0xFFFFFFFFu : level[k + 1]);
            if (leaves) {
                const std::vector<Key> keys = leafKeys(b, page, keyLen);
                all.insert(all.end(), keys.begin(), keys.end());
                continue;
            }
            const std::size_t n = le16(b, page + 2);
            ASSERT_GT(n, 0u);
            // An interior page has 500 bytes after its 12-byte header, and an entry is the key
            // plus 4 bytes each for record and child. With 8-byte keys that allows 31 entries.
            ASSERT_LE(n, 500 / (keyLen + 8));
            for (std::size_t e = 0; e < n; ++e) {
                const std::size_t at = page + 12 + e * (keyLen + 8);
                const std::size_t child = be32(b, at + keyLen + 4);
                // The child's last key: follow its last entries down to a leaf.
                std::size_t last = child;
                while (!(le16(b, last) & 2))
                    last = be32(b, last + 12 + (le16(b, last + 2) - 1) * (keyLen + 8) + keyLen + 4);
                // The whole leaf is decoded to get its last key, because each key may borrow its
                // prefix from the one before.
                const Key tail = leafKeys(b, last, keyLen).back();
                EXPECT_EQ(str(b, at, keyLen), tail.bytes) << "parent key of " << child;
                EXPECT_EQ(be32(b, at + keyLen), tail.rec) << "parent record of " << child;
                // Children are collected left to right, the order that the sibling checks on the
                // next level rely on.
                next.push_back(child);
            }
        }
        if (leaves)
            break;
        level = next;
    }
    ASSERT_EQ(all.size(), expectedKeys);
    // std::string compares bytes as unsigned, so 0xC0 sorts after 0xBF. Equal keys need rising
    // record numbers, and a repeated pair fails.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(all[i - 1].bytes < all[i].bytes ||
                    (all[i - 1].bytes == all[i].bytes && all[i - 1].rec < all[i].rec))
            << i;
    EXPECT_GE(depth, minDepth);
}

} // namespace dbf::test
