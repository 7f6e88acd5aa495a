#include "platform/dbf/cdx_format.h"

#include "platform/dbf/dbf_format.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace dbf::cdx {

using format::readLe16;
using format::readLe32;
using format::writeLe16;
using format::writeLe32;

namespace {

constexpr std::size_t kDirectoryPage = 0x400;
constexpr std::size_t kTagHeaderOffset = kEncodedTagHeader;
constexpr char kStampMagic[] = {'L', 'M', 'R', '1'};
constexpr std::size_t kFirstTreePage = 0xA00;
constexpr std::size_t kInteriorSpace = kPageSize - kInteriorEntries; // 500
constexpr int kMaxDepth = 32;
constexpr char kMagic[] = {'R', 'C', 'H', 'B'};

std::uint32_t readBe32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void writeBe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

std::string hex(std::uint64_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // The loop body runs once even for 0, which therefore gives "0x0" and not a bare "0x".
    do {
        s.insert(s.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v);
    return "0x" + s;
}

// Walks one B+tree of a CDX file into its keys, in order.
class TreeReader {
public:
    // Stops quietly once `out` holds more than `limit` keys.
    TreeReader(std::span<const std::uint8_t> file, const std::string& name, std::size_t keyLength,
               char fill, std::size_t limit)
        : m_file(file), m_name(name), m_keyLength(keyLength), m_fill(fill), m_limit(limit)
    {}

    Status read(std::uint32_t page, std::vector<Entry>& out, int depth = 0)
    {
        if (out.size() > m_limit)
            return {};
        if (depth > kMaxDepth)
            return fault(page, "lies deeper than any sound tree");
        if (page < kPageSize || page % kPageSize != 0 ||
            static_cast<std::uint64_t>(page) + kPageSize > m_file.size())
            return fault(page, "is not a page inside the file");
        if (!m_visited.insert(page).second)
            return fault(page, "is reached twice: the tree loops");
        const std::uint8_t* p = m_file.data() + page;
        m_checksum ^= pageChecksum(page, p);
        const std::uint16_t attributes = readLe16(p + kNodeAttributes);
        const std::size_t keys = readLe16(p + kNodeKeyCount);
        if (attributes & kAttrLeaf)
            return readLeaf(page, p, keys, out);
        const std::size_t entrySize = m_keyLength + 8;
        if (keys == 0 || keys > kInteriorSpace / entrySize)
            return fault(page, "is an interior node with " + std::to_string(keys) + " keys");
        for (std::size_t i = 0; i < keys; ++i) {
            const std::uint8_t* e = p + kInteriorEntries + i * entrySize;
            Status st = read(readBe32(e + m_keyLength + 4), out, depth + 1);
            if (!st.ok())
                return st;
        }
        return {};
    }

    std::uint64_t checksum() const { return m_checksum; }

private:
    Status fault(std::uint32_t page, const std::string& what) const
    {
        return Status(Error::Corrupt, m_name + ": node " + hex(page) + " " + what);
    }

    Status readLeaf(std::uint32_t page, const std::uint8_t* p, std::size_t keys,
                    std::vector<Entry>& out)
    {
        const unsigned recBits = p[kLeafRecBits];
        const unsigned dupBits = p[kLeafDupBits];
        const unsigned trailBits = p[kLeafTrailBits];
        const std::size_t entryBytes = p[kLeafEntryBytes];
        if (entryBytes < 1 || entryBytes > 8 || recBits + dupBits + trailBits > 8 * entryBytes ||
            recBits > 32 || dupBits > 16 || trailBits > 16)
            return fault(page, "is a leaf with impossible bit widths");
        if (keys * entryBytes > kLeafArea)
            return fault(page, "is a leaf with more keys than fit in a page");
        const std::uint64_t recMask = (std::uint64_t{1} << recBits) - 1;
        const std::uint64_t dupMask = (std::uint64_t{1} << dupBits) - 1;
        const std::uint64_t trailMask = (std::uint64_t{1} << trailBits) - 1;
        const std::size_t entriesEnd = kLeafEntries + keys * entryBytes;
        std::size_t keyPos = kPageSize;
        std::string previous(m_keyLength, m_fill);
        for (std::size_t i = 0; i < keys && out.size() <= m_limit; ++i) {
            std::uint64_t v = 0;
            for (std::size_t b = 0; b < entryBytes; ++b)
                v |= static_cast<std::uint64_t>(p[kLeafEntries + i * entryBytes + b]) << (8 * b);
            const std::uint32_t rec = static_cast<std::uint32_t>(v & recMask);
            // The first key of a page shares nothing with what came before.
            const std::size_t dup = i == 0 ? 0 : static_cast<std::size_t>((v >> recBits) & dupMask);
            const std::size_t trail =
                static_cast<std::size_t>((v >> (recBits + dupBits)) & trailMask);
            if (dup + trail > m_keyLength)
                return fault(page,
                             "has key " + std::to_string(i + 1) + " longer than the key length");
            const std::size_t middle = m_keyLength - dup - trail;
            if (keyPos < entriesEnd + middle)
                return fault(page, "has key bytes running into its entries");
            keyPos -= middle;
            std::string key = previous.substr(0, dup);
            key.append(reinterpret_cast<const char*>(p + keyPos), middle);
            key.append(trail, m_fill);
            out.push_back({key, rec});
            previous = std::move(key);
        }
        return {};
    }

    std::span<const std::uint8_t> m_file;
    const std::string& m_name;
    std::size_t m_keyLength;
    char m_fill;
    std::size_t m_limit;
    std::set<std::uint32_t> m_visited;
    std::uint64_t m_checksum = 0;
};

Status readHeaderCommon(std::span<const std::uint8_t> file, const std::string& name,
                        std::size_t offset, const std::string& what)
{
    if (offset % kPageSize != 0 || offset + kHeaderSize > file.size())
        return Status(Error::Corrupt,
                      name + ": " + what + " at " + hex(offset) + " is not inside the file");
    const std::uint8_t* h = file.data() + offset;
    if (h[kHdrSignature] != kSignature)
        return Status(Error::NotATable, name + ": " + what + " has signature " +
                                            hex(h[kHdrSignature]) + ", not a CDX index");
    if (!(h[kHdrOptions] & kOptCompact) || !(h[kHdrOptions] & kOptCompound))
        return Status(Error::NotATable, name + ": " + what + " is not a compact compound index");
    return {};
}

// An expression from the pool, cut at its first NUL.
Status poolText(const std::uint8_t* h, std::size_t pos, std::size_t len, const std::string& name,
                std::string& out)
{
    out.clear();
    if (pos >= kPoolSize || pos + len > kPoolSize)
        return Status(Error::Corrupt, name + ": an expression of the order lies outside its pool");
    const std::uint8_t* pool = h + kHdrPool;
    const std::size_t limit = len == 0 ? kPoolSize : pos + len;
    for (std::size_t i = pos; i < limit && pool[i] != 0; ++i)
        out += static_cast<char>(pool[i]);
    return {};
}

// Gives the smallest width that can hold every value from 0 to v: 10 needs 4 bits, 0 needs none.
std::size_t bitsFor(std::size_t v)
{
    std::size_t b = 0;
    while ((std::size_t{1} << b) <= v)
        ++b;
    return b;
}

struct LeafFormat {
    std::size_t recBits, dupBits, trailBits, entryBytes;
};

// Both counts can reach the key length, so each gets bitsFor(keyLength) bits and the record number
// takes the rest. For 10-byte keys that is 4 + 4 bits, leaving 16 of 3 bytes. A highest record of
// 70000 exceeds 65535, so the entry grows to 4 bytes with 24 record bits.
LeafFormat leafFormat(std::size_t keyLength, std::uint32_t maxRec)
{
    const std::size_t b = bitsFor(keyLength);
    LeafFormat f{0, b, b, b <= 8 ? 3u : (b <= 12 ? 4u : 5u)};
    f.recBits = 8 * f.entryBytes - 2 * b;
    while (f.recBits < 32 && maxRec > ((std::uint64_t{1} << f.recBits) - 1)) {
        ++f.entryBytes;
        f.recBits += 8;
    }
    return f;
}

// A key made of nothing but fill gives its full length, so none of its bytes are stored.
std::size_t trailing(const std::string& key, char fill)
{
    std::size_t t = 0;
    while (t < key.size() && key[key.size() - 1 - t] == fill)
        ++t;
    return t;
}

struct Page {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPageSize, 0);
    // The highest entry of the page, or of the whole subtree below it; buildInterior copies it
    // into the parent.
    Entry last;
};

// Packs sorted keys into leaves, as full as they go.
std::vector<Page> buildLeaves(const std::vector<Entry>& entries, std::size_t keyLength, char fill,
                              std::uint32_t maxRec)
{
    const LeafFormat f = leafFormat(keyLength, maxRec);
    std::vector<Page> pages;
    std::size_t i = 0;
    do {
        Page page;
        std::uint8_t* p = page.bytes.data();
        writeLe16(p + kNodeAttributes, kAttrLeaf);
        writeLe32(p + kLeafRecMask,
                  static_cast<std::uint32_t>((std::uint64_t{1} << f.recBits) - 1));
        p[kLeafDupMask] = static_cast<std::uint8_t>((1u << f.dupBits) - 1);
        p[kLeafTrailMask] = static_cast<std::uint8_t>((1u << f.trailBits) - 1);
        p[kLeafRecBits] = static_cast<std::uint8_t>(f.recBits);
        p[kLeafDupBits] = static_cast<std::uint8_t>(f.dupBits);
        p[kLeafTrailBits] = static_cast<std::uint8_t>(f.trailBits);
        p[kLeafEntryBytes] = static_cast<std::uint8_t>(f.entryBytes);
        std::size_t free = kLeafArea;
        std::size_t keyPos = kPageSize;
        std::size_t count = 0;
        const std::string* previous = nullptr;
        std::size_t previousTrail = 0;
        for (; i < entries.size(); ++i) {
            const std::string& key = entries[i].key;
            const std::size_t t = trailing(key, fill);
            std::size_t d = 0;
            if (previous) {
                // The prefix stops short of either key's trailing fill, which
                // every reader decodes alike.
                const std::size_t limit = keyLength - std::max(t, previousTrail);
                while (d < limit && key[d] == (*previous)[d])
                    ++d;
            }
            const std::size_t middle = keyLength - d - t;
            if (f.entryBytes + middle > free)
                break;
            const std::uint64_t v = entries[i].recNo |
                                    (static_cast<std::uint64_t>(d) << f.recBits) |
                                    (static_cast<std::uint64_t>(t) << (f.recBits + f.dupBits));
            for (std::size_t b = 0; b < f.entryBytes; ++b)
                p[kLeafEntries + count * f.entryBytes + b] =
                    static_cast<std::uint8_t>(v >> (8 * b));
            keyPos -= middle;
            std::memcpy(p + keyPos, key.data() + d, middle);
            free -= f.entryBytes + middle;
            previous = &key;
            previousTrail = t;
            page.last = entries[i];
            ++count;
        }
        writeLe16(p + kNodeKeyCount, static_cast<std::uint16_t>(count));
        writeLe16(p + kLeafFree, static_cast<std::uint16_t>(free));
        pages.push_back(std::move(page));
    } while (i < entries.size());
    return pages;
}

// One interior level over `children`, whose offsets are given.
std::vector<Page> buildInterior(const std::vector<Page>& children,
                                const std::vector<std::uint32_t>& offsets, std::size_t keyLength)
{
    const std::size_t entrySize = keyLength + 8;
    const std::size_t perPage = kInteriorSpace / entrySize;
    std::vector<Page> pages;
    for (std::size_t i = 0; i < children.size(); i += perPage) {
        Page page;
        std::uint8_t* p = page.bytes.data();
        const std::size_t n = std::min(perPage, children.size() - i);
        writeLe16(p + kNodeKeyCount, static_cast<std::uint16_t>(n));
        for (std::size_t k = 0; k < n; ++k) {
            // Each entry repeats the last key and record of its child exactly.
            std::uint8_t* e = p + kInteriorEntries + k * entrySize;
            const Entry& last = children[i + k].last;
            std::memcpy(e, last.key.data(), keyLength);
            writeBe32(e + keyLength, last.recNo);
            writeBe32(e + keyLength + 4, offsets[i + k]);
        }
        page.last = children[i + n - 1].last;
        pages.push_back(std::move(page));
    }
    return pages;
}

// Writes a whole tree from `firstPage` on into `file`; returns the root.
std::uint32_t writeTree(std::vector<std::uint8_t>& file, std::size_t firstPage,
                        const std::vector<Entry>& entries, std::size_t keyLength, char fill,
                        std::uint32_t maxRec)
{
    std::vector<Page> level = buildLeaves(entries, keyLength, fill, maxRec);
    std::size_t next = firstPage;
    while (true) {
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < level.size(); ++i)
            offsets.push_back(static_cast<std::uint32_t>(next + i * kPageSize));
        for (std::size_t i = 0; i < level.size(); ++i) {
            std::uint8_t* p = level[i].bytes.data();
            writeLe32(p + kNodeLeft, i == 0 ? kNoPage : offsets[i - 1]);
            writeLe32(p + kNodeRight, i + 1 == level.size() ? kNoPage : offsets[i + 1]);
            if (level.size() == 1)
                writeLe16(p + kNodeAttributes,
                          static_cast<std::uint16_t>(readLe16(p + kNodeAttributes) | kAttrRoot));
        }
        file.resize(next + level.size() * kPageSize, 0);
        for (std::size_t i = 0; i < level.size(); ++i)
            std::copy(level[i].bytes.begin(), level[i].bytes.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(offsets[i]));
        next += level.size() * kPageSize;
        if (level.size() == 1)
            return offsets[0];
        level = buildInterior(level, offsets, keyLength);
    }
}

void writeHeader(std::uint8_t* h, std::uint32_t root, std::size_t keyLength, std::uint8_t options)
{
    writeLe32(h + kHdrRoot, root);
    writeLe16(h + kHdrKeyLength, static_cast<std::uint16_t>(keyLength));
    h[kHdrOptions] = options;
    h[kHdrSignature] = kSignature;
    writeLe16(h + kHdrHeaderLength, kHeaderSize);
    writeLe16(h + kHdrPageLength, kPageSize);
}

} // namespace

// Turns a double into bytes whose unsigned order is the numeric order. A positive value gets its
// sign bit flipped, which puts it above the negatives; a negative one has all bits inverted, so
// that larger magnitudes sort lower. 1.0 goes from 3FF0... to BFF0..., and -1.0 from BFF0... to
// 400FFF..., which sorts first.
std::string numericKey(double value)
{
    if (value == 0)
        value = 0.0; // -0 sorts as 0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits >> 63)
        bits = ~bits;
    else
        bits ^= std::uint64_t{1} << 63;
    std::string key(kNumericKeyLength, '\0');
    // The highest byte goes first, as a bytewise comparison weighs the first byte most.
    for (std::size_t i = 0; i < kNumericKeyLength; ++i)
        key[i] = static_cast<char>(bits >> (8 * (kNumericKeyLength - 1 - i)));
    return key;
}

Status decodeTag(std::span<const std::uint8_t> file, const std::string& name, Tag& tag)
{
    tag = Tag{};
    if (file.size() < kHeaderSize)
        return Status(Error::NotATable, name + ": too short for a CDX index (" +
                                            std::to_string(file.size()) + " bytes)");
    Status st = readHeaderCommon(file, name, 0, "the file header");
    if (!st.ok())
        return st;
    const std::uint8_t* h = file.data();
    if (std::memcmp(h + kHdrMagic, kMagic, sizeof kMagic) == 0 &&
        (readLe16(h + kHdrHeaderLength) != kHeaderSize ||
         readLe16(h + kHdrPageLength) != kPageSize))
        return Status(Error::NotATable, name + ": pages of " +
                                            std::to_string(readLe16(h + kHdrPageLength)) +
                                            " bytes, which this engine does not read");
    if (readLe16(h + kHdrKeyLength) != kTagNameLength)
        return Status(Error::Corrupt, name + ": the tag directory has key length " +
                                          std::to_string(readLe16(h + kHdrKeyLength)));

    std::vector<Entry> directory;
    // Every order has a header of its own, which bounds how many there are.
    TreeReader dirReader(file, name, kTagNameLength, ' ', file.size() / kHeaderSize);
    st = dirReader.read(readLe32(h + kHdrRoot), directory);
    if (!st.ok())
        return st;
    if (directory.empty())
        return Status(Error::Corrupt, name + ": the index holds no order");
    // The order created first has the lowest header offset.
    const Entry& first =
        *std::min_element(directory.begin(), directory.end(),
                          [](const Entry& a, const Entry& b) { return a.recNo < b.recNo; });
    st = readHeaderCommon(file, name, first.recNo, "the header of order " + first.key);
    if (!st.ok())
        return st;
    const std::uint8_t* t = file.data() + first.recNo;
    tag.name = first.key.substr(0, first.key.find_last_not_of(' ') + 1);
    tag.keyLength = readLe16(t + kHdrKeyLength);
    if (tag.keyLength < 1 || tag.keyLength > kMaxKeyLength)
        return Status(Error::Corrupt, name + ": order " + tag.name + " has key length " +
                                          std::to_string(tag.keyLength));
    tag.unique = t[kHdrOptions] & kOptUnique;
    tag.descending = readLe16(t + kHdrDescending) != 0;
    const std::size_t keyLen = readLe16(t + kHdrKeyLen);
    st = poolText(t, keyLen == 0 ? 0 : readLe16(t + kHdrKeyPos), keyLen, name, tag.keyExpression);
    if (!st.ok())
        return st;
    if (tag.keyExpression.empty())
        return Status(Error::Corrupt, name + ": order " + tag.name + " has no key expression");
    const std::size_t forPos = readLe16(t + kHdrForPos);
    if (forPos < kPoolSize && t[kHdrPool + forPos] != 0) {
        const std::size_t forLen = readLe16(t + kHdrForLen);
        st = poolText(t, forPos, forLen > kPoolSize - forPos ? 0 : forLen, name, tag.forExpression);
        if (!st.ok())
            return st;
    }
    tag.root = readLe32(t + kHdrRoot);
    tag.header = first.recNo;
    tag.orders = directory.size();
    return {};
}

Status decodeKeys(std::span<const std::uint8_t> file, const std::string& name, const Tag& tag,
                  std::vector<Entry>& entries, std::size_t maxEntries, std::uint64_t* checksum)
{
    entries.clear();
    TreeReader reader(file, name, tag.keyLength, tag.character ? ' ' : '\0', maxEntries);
    Status st = reader.read(tag.root, entries);
    if (checksum)
        *checksum = reader.checksum();
    return st;
}

std::uint64_t pageChecksum(std::uint32_t offset, const std::uint8_t* page)
{
    // 64-bit multiply-xorshift over the page's words, seeded with its place,
    // so that a page moved elsewhere counts as changed.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ offset;
    for (std::size_t i = 0; i < kPageSize; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, page + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h;
}

namespace {

void writeLe64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t readLe64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

bool readStamp(const std::uint8_t* header, Stamp& stamp)
{
    const std::uint8_t* p = header + kHdrStamp;
    if (std::memcmp(p, kStampMagic, sizeof kStampMagic) != 0)
        return false;
    stamp.tableSize = readLe64(p + 4);
    stamp.tableSeconds = static_cast<std::int64_t>(readLe64(p + 12));
    stamp.tableNanoseconds = readLe32(p + 20);
    stamp.recordCount = readLe32(p + 24);
    stamp.treeChecksum = readLe64(p + 28);
    return true;
}

void writeStamp(std::uint8_t* header, const Stamp* stamp)
{
    std::uint8_t* p = header + kHdrStamp;
    std::memset(p, 0, kStampSize);
    if (!stamp)
        return;
    std::memcpy(p, kStampMagic, sizeof kStampMagic);
    writeLe64(p + 4, stamp->tableSize);
    writeLe64(p + 12, static_cast<std::uint64_t>(stamp->tableSeconds));
    writeLe32(p + 20, stamp->tableNanoseconds);
    writeLe32(p + 24, stamp->recordCount);
    writeLe64(p + 28, stamp->treeChecksum);
}

std::vector<std::uint8_t> encode(const Tag& tag, const std::vector<Entry>& entries, Stamp* stamp)
{
    std::vector<std::uint8_t> file(kFirstTreePage, 0);
    std::uint32_t maxRec = 0;
    for (const Entry& e : entries)
        maxRec = std::max(maxRec, e.recNo);

    // File header: the tag directory, one root leaf naming the one order.
    std::uint8_t* h = file.data();
    writeHeader(h, kDirectoryPage, kTagNameLength, kOptCompact | kOptCompound | kOptStructure);
    std::memcpy(h + kHdrMagic, kMagic, sizeof kMagic);
    writeLe16(h + kHdrForPos, 1);
    writeLe16(h + kHdrForLen, 1);
    writeLe16(h + kHdrKeyPos, 0);
    writeLe16(h + kHdrKeyLen, 1);
    std::string dirKey = format::upper(tag.name).substr(0, kTagNameLength);
    dirKey.resize(kTagNameLength, ' ');
    std::vector<Page> dir = buildLeaves({{dirKey, static_cast<std::uint32_t>(kTagHeaderOffset)}},
                                        kTagNameLength, ' ', kTagHeaderOffset);
    writeLe16(dir[0].bytes.data() + kNodeAttributes, kAttrLeaf | kAttrRoot);
    writeLe32(dir[0].bytes.data() + kNodeLeft, kNoPage);
    writeLe32(dir[0].bytes.data() + kNodeRight, kNoPage);
    std::copy(dir[0].bytes.begin(), dir[0].bytes.end(), file.begin() + kDirectoryPage);

    const char fill = tag.character ? ' ' : '\0';
    const std::uint32_t root =
        writeTree(file, kFirstTreePage, entries, tag.keyLength, fill, maxRec);

    // The order's header, its key expression first in the pool.
    std::uint8_t* t = file.data() + kTagHeaderOffset;
    std::uint8_t options = kOptCompact | kOptCompound;
    if (tag.unique)
        options |= kOptUnique;
    writeHeader(t, root, tag.keyLength, options);
    writeLe16(t + kHdrDescending, tag.descending ? 1 : 0);
    const std::string key = tag.keyExpression.substr(0, kPoolSize - 2);
    writeLe16(t + kHdrKeyPos, 0);
    writeLe16(t + kHdrKeyLen, static_cast<std::uint16_t>(key.size() + 1));
    writeLe16(t + kHdrForPos, static_cast<std::uint16_t>(key.size() + 1));
    writeLe16(t + kHdrForLen, 1);
    std::memcpy(t + kHdrPool, key.data(), key.size());
    if (stamp) {
        // The tree fills every page after the first tree page.
        stamp->treeChecksum = 0;
        for (std::size_t page = kFirstTreePage; page < file.size(); page += kPageSize)
            stamp->treeChecksum ^=
                pageChecksum(static_cast<std::uint32_t>(page), file.data() + page);
        writeStamp(t, stamp);
    }
    return file;
}

} // namespace dbf::cdx
