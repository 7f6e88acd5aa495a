#pragma once

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dbf {

// The attached order: its file, its tag and every key in order. The keys are
// kept in memory and follow each change at once; the file is rewritten whole
// on commit, close, pack and zap.
struct Order {
    std::string path;
    cdx::Tag tag;
    int keyField = -1;
    std::vector<cdx::Entry> entries;
    bool descending = false;
    bool dirty = false;
    bool rebuilt = false;
    bool readable = false; // read whole, but of a kind this engine cannot keep
};

// The table is held in memory. Changed records are written on commit and
// close (runs of neighbours in one write), then the header, so that a crash
// before the header leaves complete records the next open recovers.
struct Table::Impl {
    const bool* deletedHidden = nullptr; // the owning workspace's setting
    std::string alias;
    std::string path;
    int fd = -1;
    format::Layout layout;
    std::vector<FieldDef> fields;
    std::vector<std::uint8_t> records; // count * recordLength bytes
    std::uint32_t count = 0;
    std::uint32_t recNo = 1;
    bool eof = true;
    bool bof = true;
    std::vector<bool> changed; // by record number - 1: changed in memory, not yet written
    std::uint32_t changedFirst = 0, changedLast = 0; // range of changed records (0: none)
    bool headerDirty = false;  // count or contents changed since the header was written
    bool dataDirty = false;    // written but not yet synced
    std::vector<std::uint8_t> blank;
    std::optional<Order> order;
    mutable std::size_t positionHint = 0; // where the current record's key was last found

    std::uint8_t* record(std::uint32_t n) { return records.data() + static_cast<std::size_t>(n - 1) * layout.recordLength; }
    const std::uint8_t* record(std::uint32_t n) const { return records.data() + static_cast<std::size_t>(n - 1) * layout.recordLength; }
    const std::uint8_t* current() const { return eof ? blank.data() : record(recNo); }
    bool hidden(std::uint32_t n) const { return *deletedHidden && record(n)[0] == format::kDeletedFlag; }

    Status load(); // reads and checks the opened file
    void markChanged(std::uint32_t n);
    Status writeChanged(); // writes every changed record
    Status replaceRecords(std::vector<std::uint8_t> newRecords, std::uint32_t newCount);
    Status writeHeader();
    Status flushOrder();
    // Reads the first order of an index file into `order` and its keys into `stored`.
    Status readOrder(std::span<const std::uint8_t> bytes, Order& order, std::vector<cdx::Entry>& stored) const;
    Status close();

    std::string keyOf(std::uint32_t n) const;
    std::vector<cdx::Entry> buildEntries(const IndexProgress* progress, bool& stopped) const;
    std::size_t orderPosition(std::uint32_t n) const; // index of record n's entry
    void orderInsert(std::uint32_t n);
    void orderMove(std::uint32_t n, const std::string& oldKey); // record n's key changed

    Status moveRecordOrder(long count);
    Status moveIndexOrder(long count);
    void setEof();
    std::uint32_t firstVisible() const; // in the current order; 0 when none is visible
    void stopAtFirst();
    int field(std::string_view name) const;
    Status fieldForWrite(std::string_view name, FieldType type, int& index);
    Status storeField(int index, const std::string& bytes);
};

} // namespace dbf
