#pragma once

#include "platform/dbf/status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The CDX compound index layout: 512-byte pages, a file header whose tag
// directory names the orders, and per order a header and a B+tree of
// interior nodes and prefix/suffix-compressed leaves.
namespace dbf::cdx {

inline constexpr std::size_t kPageSize = 512;
inline constexpr std::size_t kHeaderSize = 1024; // 512 bytes of fields, 512 of expression pool
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;

// Offsets inside a (file or tag) header.
inline constexpr std::size_t kHdrRoot = 0;
inline constexpr std::size_t kHdrFreeList = 4;
inline constexpr std::size_t kHdrCounter = 8;
inline constexpr std::size_t kHdrKeyLength = 12;
inline constexpr std::size_t kHdrOptions = 14;
inline constexpr std::size_t kHdrSignature = 15;
inline constexpr std::size_t kHdrHeaderLength = 16;
inline constexpr std::size_t kHdrPageLength = 18;
inline constexpr std::size_t kHdrMagic = 20;
inline constexpr std::size_t kHdrStamp = 24; // in the reserved bytes the other engines leave alone
inline constexpr std::size_t kHdrDescending = 502;
inline constexpr std::size_t kHdrForPos = 504;
inline constexpr std::size_t kHdrForLen = 506;
inline constexpr std::size_t kHdrKeyPos = 508;
inline constexpr std::size_t kHdrKeyLen = 510;
inline constexpr std::size_t kHdrPool = 512;
inline constexpr std::size_t kPoolSize = 512;

inline constexpr std::uint8_t kOptUnique = 0x01;
inline constexpr std::uint8_t kOptFor = 0x08;
inline constexpr std::uint8_t kOptCompact = 0x20;
inline constexpr std::uint8_t kOptCompound = 0x40;
inline constexpr std::uint8_t kOptStructure = 0x80;
inline constexpr std::uint8_t kSignature = 0x01;

// Offsets inside a node page.
inline constexpr std::size_t kNodeAttributes = 0;
inline constexpr std::size_t kNodeKeyCount = 2;
inline constexpr std::size_t kNodeLeft = 4;
inline constexpr std::size_t kNodeRight = 8;
inline constexpr std::size_t kInteriorEntries = 12;
inline constexpr std::size_t kLeafFree = 12;
inline constexpr std::size_t kLeafRecMask = 14;
inline constexpr std::size_t kLeafDupMask = 18;
inline constexpr std::size_t kLeafTrailMask = 19;
inline constexpr std::size_t kLeafRecBits = 20;
inline constexpr std::size_t kLeafDupBits = 21;
inline constexpr std::size_t kLeafTrailBits = 22;
inline constexpr std::size_t kLeafEntryBytes = 23;
inline constexpr std::size_t kLeafEntries = 24;
inline constexpr std::size_t kLeafArea = kPageSize - kLeafEntries; // 488

inline constexpr std::uint16_t kAttrRoot = 0x01;
inline constexpr std::uint16_t kAttrLeaf = 0x02;

inline constexpr std::size_t kTagNameLength = 10;
inline constexpr std::size_t kMaxKeyLength = 240;
inline constexpr std::size_t kNumericKeyLength = 8;

// One key of an order; orders sort by key bytes (unsigned), then record number.
struct Entry {
    std::string key;
    std::uint32_t recNo = 0;
    friend bool operator<(const Entry& a, const Entry& b)
    {
        const int c = a.key.compare(b.key);
        return c < 0 || (c == 0 && a.recNo < b.recNo);
    }
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Tag {
    std::string name;          // upper case, at most 10 characters
    std::string keyExpression; // as stored
    std::string forExpression; // empty without a condition
    std::size_t keyLength = kNumericKeyLength;
    bool descending = false;
    bool unique = false;
    bool character = false;   // blank-filled keys; else zero-filled
    std::uint32_t root = 0;   // offset of the root page, as read
    std::uint32_t header = 0; // offset of the order's header, as read
    std::size_t orders = 1;   // how many orders the file's directory names, as read
};

// What this engine notes in an order's header each time it leaves the order
// in agreement with its table: the table file as it then stood (size,
// modification time, record count) and a checksum of the tree's pages. An
// index whose stamp still describes its table attaches without being read,
// and its pages must still give the checksum when they are; any other
// program that changes the table changes its time, and one that rewrites
// the index drops the stamp or changes the pages.
struct Stamp {
    std::uint64_t tableSize = 0;
    std::int64_t tableSeconds = 0;
    std::uint32_t tableNanoseconds = 0;
    std::uint32_t recordCount = 0;
    std::uint64_t treeChecksum = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};
inline constexpr std::size_t kStampSize = 36;

// The stamp in an order's header (1024 bytes at `header`); false when the
// header carries none (a file of another engine, or one left unstamped).
bool readStamp(const std::uint8_t* header, Stamp& stamp);
// Writes the stamp into an order's header; with `stamp` null, clears it.
void writeStamp(std::uint8_t* header, const Stamp* stamp);
// One page's share of a tree checksum; a tree's checksum is the exclusive
// or of its pages' shares, so it follows a change page by page.
std::uint64_t pageChecksum(std::uint32_t offset, const std::uint8_t* page);

// Reads the header of the first order of a CDX file (the lowest tag-header
// offset, which is the order created first).
Status decodeTag(std::span<const std::uint8_t> file, const std::string& name, Tag& tag);
// Reads every key of that order in order; tag.character chooses the fill
// byte. Checks every offset, count and length: a tree that loops or points
// outside the file is reported, never followed. Reading stops after
// maxEntries + 1 keys: a damaged leaf can claim hundreds of full-length keys
// in a few bytes, and more keys than records cannot agree with the table.
// With `checksum` set, it receives the checksum of the pages read.
Status decodeKeys(std::span<const std::uint8_t> file, const std::string& name, const Tag& tag,
                  std::vector<Entry>& entries, std::size_t maxEntries = SIZE_MAX,
                  std::uint64_t* checksum = nullptr);

// A whole CDX file holding `tag` with the sorted `entries`. With `stamp`
// set, its tree checksum is filled in and the stamp written into the order's
// header; without, the header carries none.
std::vector<std::uint8_t> encode(const Tag& tag, const std::vector<Entry>& entries,
                                 Stamp* stamp = nullptr);
// Where encode() puts the order's header.
inline constexpr std::uint32_t kEncodedTagHeader = 0x600;

// The sortable 8-byte key of a number: big-endian IEEE double with the sign
// bit flipped for values >= 0 and every bit inverted for negative ones.
std::string numericKey(double value);

} // namespace dbf::cdx
