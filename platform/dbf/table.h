#pragma once

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class Workspace;

// Called for every record an index build passes, with its record number;
// returning false stops the build.
using IndexProgress = std::function<bool(std::uint32_t recNo)>;

// One open table (a work area): a DBF file opened exclusively for reading and
// writing, with at most one attached CDX order that governs its moves.
// A Table is owned by the Workspace that opened it and lives until that
// workspace closes it; never keep a pointer across a close.
//
// Moves follow the current order: the attached index, else record order.
// Ascending, equal keys come in record-number order; descending is that walk
// backwards (equal keys from the highest record number down), as the other
// CDX engines walk a descending order. While the workspace hides deleted
// records, no walk meets one; goTo() goes where it is told.
// Paths may use '\\' as the directory separator.
// Field names are matched without regard to case. Past the last record (eof)
// every field reads as empty: blanks, 0, false, the empty date.
class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& alias() const;
    const std::string& path() const;
    const std::vector<FieldDef>& fields() const;
    int fieldIndex(std::string_view name) const; // -1 when there is no such field

    Status goTop();
    Status goBottom();
    Status skip(long count = 1);
    Status goTo(std::uint32_t recNo);
    bool eof() const;
    bool bof() const;
    std::uint32_t recNo() const;    // recCount() + 1 past the last record
    std::uint32_t recCount() const; // every record, deleted ones included
    bool isDeleted() const;

    // A field name the table does not have is the caller's error: a debug
    // build stops at it (assertion); otherwise the read gives the empty
    // value and fieldError() reports it.
    std::string
    text(std::string_view field) const; // the stored bytes: C fields blank-padded to their width
    double number(std::string_view field) const;
    bool logical(std::string_view field) const;
    Date date(std::string_view field) const;
    // NoSuchField naming the table and the first unknown field read since the
    // table was opened; ok when every read named a field of the table.
    Status fieldError() const;

    // Text is stored as given (bytes, no code-page conversion), cut or
    // blank-padded to the field's width. A number that does not fit its
    // field is refused (TooWide, naming the field) and nothing is stored.
    // An unknown field name fails with NoSuchField, and stops a debug build
    // as a read does.
    Status putText(std::string_view field, std::string_view value);
    Status putNumber(std::string_view field, double value);
    Status putLogical(std::string_view field, bool value);
    Status putDate(std::string_view field, const Date& value);

    Status append(); // a blank record (0, blanks, false) that becomes current
    Status deleteRecord();
    Status recall();
    Status pack();
    Status zap();
    Status commit(); // writes buffers, header (record count, date of last update) and the index,
                     // then fsync

    // Builds the CDX file `path` holding one order on `keyExpression` (a field
    // name) over every record, deleted ones too; the order's tag is the file's
    // base name. The new file becomes the table's order.
    Status createIndex(const std::string& path, std::string_view keyExpression,
                       const IndexProgress& progress = {});
    // The same with the order named `tagName` (at most 10 characters, stored
    // in capitals); an empty name takes the file's base name.
    Status createIndex(const std::string& path, std::string_view tagName,
                       std::string_view keyExpression, const IndexProgress& progress);
    // Attaches a CDX file of any extension; its first order governs the table.
    // An order that disagrees with the table is rebuilt (see orderRebuilt()).
    Status attachIndex(const std::string& path);
    // The same, and an index that cannot be read (damaged pages, a header
    // that is not a CDX order's, a key that fits no field) is built anew from
    // the table on `keyExpression`, as a missing one is; orderRebuilt() then
    // says so. Orders this engine cannot keep (several in one file, unique,
    // with a condition) are still refused: rewriting would lose them.
    Status attachIndex(const std::string& path, std::string_view keyExpression);
    bool hasOrder() const;
    bool orderRebuilt() const;
    void setDescending(bool descending);
    bool descending() const;
    std::uint32_t keyCount() const; // visible records
    std::uint32_t keyNo() const; // place of the current record among them, from 1; 0 past the end

private:
    friend class Workspace;
    friend Status createTable(const std::string& path, const std::vector<FieldDef>& fields,
                              const std::function<Status(Table&)>& fill);
    struct Impl;
    explicit Table(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace dbf
