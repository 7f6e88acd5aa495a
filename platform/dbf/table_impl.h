#pragma once

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dbf {

// An open file descriptor, closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The attached order: its file, its tag and, once the order is first needed,
// every key in order. The keys follow each change in memory; the file is
// written in place on commit and close. Attaching reads the headers alone
// when the stamp says the file agrees with the table; the keys then wait
// for the first move (see needOrder()).
struct Order {
    std::string path;
    FileHandle fd; // the index file, open for reading and writing
    cdx::Tag tag;
    int keyField = -1;
    std::vector<cdx::Entry> entries;
    bool loaded = false;           // entries hold the order
    std::uint32_t pendingFrom = 0; // records from this one on have no key in entries yet (0: none)
    cdx::Stamp stamp;              // as the file holds it (its tree checksum is the file's)
    bool stamped = false;          // the file holds a stamp that describes the table on disk
    bool descending = false;
    std::vector<std::uint8_t>
        image;             // the file's bytes as last read whole or written; empty when not known
    bool dirty = false;    // entries changed since the file was written
    bool unsynced = false; // written, not yet synced
    bool rebuilt = false;
    bool readable = false; // read whole, but of a kind this engine cannot keep
};

// Records are read from the file in blocks as they are first visited, so an
// open costs the same whatever the table's size. Changed records are written
// on commit and close (runs of neighbours in one write), then the header, so
// that a crash before the header leaves complete records the next open
// recovers.
struct Table::Impl {
    static constexpr std::uint32_t kBlockRecords = 32;

    const bool* deletedHidden = nullptr; // the owning workspace's setting
    std::string alias;
    std::string path;
    int fd = -1;
    format::Layout layout;
    std::vector<FieldDef> fields;
    mutable std::unique_ptr<std::uint8_t[]>
        records; // capacity records of recordLength bytes, made when first needed
    mutable std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint32_t diskCount = 0;         // records below this number + 1 may still be unread
    mutable std::vector<bool> blockRead; // by block of kBlockRecords records
    mutable Status readFailure;          // a record block that could not be read
    std::uint64_t fileSize = 0;          // the table file's size, as this engine left it
    std::uint32_t recNo = 1;
    bool eof = true;
    bool bof = true;
    bool topPending = false;   // positioned on the first record, not yet looked for
    std::vector<bool> changed; // by record number - 1: changed in memory, not yet written
    std::uint32_t changedFirst = 0, changedLast = 0; // range of changed records (0: none)
    bool headerDirty = false;  // count or contents changed since the header was written
    bool endDirty = false;     // the end-of-file byte is not (or not yet) where the count puts it
    bool dataDirty = false;    // written but not yet synced
    bool tableWritten = false; // written since the order's stamp was
    std::vector<std::uint8_t> blank;
    std::optional<Order> order;
    std::size_t positionHint = 0; // where the current record's key was last found

    void readBlock(std::uint32_t block) const;
    const std::uint8_t* record(std::uint32_t n) const
    {
        if (n <= diskCount) {
            const std::uint32_t block = (n - 1) / kBlockRecords;
            if (!blockRead[block])
                readBlock(block);
        }
        return records.get() + static_cast<std::size_t>(n - 1) * layout.recordLength;
    }
    std::uint8_t* record(std::uint32_t n)
    {
        return const_cast<std::uint8_t*>(static_cast<const Impl*>(this)->record(n));
    }
    void reserve(std::uint32_t records) const;
    const std::uint8_t* current() const { return eof ? blank.data() : record(recNo); }
    bool hidden(std::uint32_t n) const
    {
        return *deletedHidden && record(n)[0] == format::kDeletedFlag;
    }

    Status load(); // reads and checks the opened file's header
    void settle(); // finds the first record an open or attach left pending
    void markChanged(std::uint32_t n);
    Status writeChanged(); // writes every changed record
    Status replaceRecords(std::vector<std::uint8_t> newRecords, std::uint32_t newCount);
    Status writeHeader();
    Status writeTable();     // changed records and header, then sync
    Status flushOrder();     // the order's keys or stamp, where the table has moved on, then sync
    Status writeOrderFile(); // the whole order into a new file renamed over the old
    Status writePages(const Order& o, const std::vector<std::uint8_t>& bytes);
    Status writeStampBytes(Order& o, const std::uint8_t* area);
    Status commitAll();
    Status close();
    Status stampNow(cdx::Stamp& stamp) const; // the table file as it stands
    bool stampable(cdx::Stamp& stamp) const;  // stampNow(), when the file holds every change

    // Reads the header of an index file's first order into `order` and checks
    // that this engine can keep it for this table.
    Status readOrderHeader(std::span<const std::uint8_t> bytes, Order& order) const;
    void needOrder(); // the attached order's keys, read or rebuilt, with every record's
    void addPendingKeys();
    void reindex();      // the order from the table's records
    void rebuildOrder(); // the same for an order found not to be the table's (orderRebuilt())

    std::string keyOf(std::uint32_t n) const;
    std::vector<cdx::Entry> buildEntries(const IndexProgress* progress, bool& stopped) const;
    std::size_t orderPosition(std::uint32_t n);                 // index of record n's entry
    void orderMove(std::uint32_t n, const std::string& oldKey); // record n's key changed

    Status moveRecordOrder(long count);
    Status moveIndexOrder(long count);
    void setEof();
    std::uint32_t firstVisible(); // in the current order; 0 when none is visible
    void stopAtFirst();
    int field(std::string_view name) const;
    // field(), with an unknown name reported as the caller's error.
    int knownField(std::string_view name) const;
    mutable Status fieldError;              // the first unknown name read
    std::string fieldText(int index) const; // the current record's bytes of a field
    Status fieldForWrite(std::string_view name, FieldType type, int& index);
    Status storeField(int index, const std::string& bytes);
};

} // namespace dbf
