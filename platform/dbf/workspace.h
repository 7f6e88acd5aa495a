#pragma once

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class Table;

// The open tables of a program, by alias (matched without regard to case).
// Every table is opened exclusively: while it is open, a second opening of the
// same file fails, from this process or another (OS locks). A table or index
// that is a symbolic link is refused (Error::Link): the engine never writes
// through one, nor replaces it with a file of its own.
//
// One of them may be the current table, the one that routines naming no alias
// work on: opening a table makes it current, select() makes another one
// current, and closing the current table leaves none current.
class Workspace {
public:
    Workspace();
    ~Workspace(); // closes every table
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Status open(std::string_view alias, const std::string& path);
    Table* table(std::string_view alias) const; // nullptr when the alias is not open
    // NoSuchAlias when the alias is not open; the current table stays.
    Status select(std::string_view alias);
    Table* current() const; // nullptr when no table is current
    bool isOpen(std::string_view alias) const;
    Status close(std::string_view alias);
    Status closeAll();

    // Whether walks skip records marked deleted; on from the start, as this
    // system wants it.
    void setDeletedHidden(bool hidden);
    bool deletedHidden() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The program's own work areas.
Workspace& workspace();

// Whether a file of that name exists; a symbolic link counts, dangling or not.
bool fileExists(const std::string& path);
// Creates a new, closed table; fails with Exists when the name is taken.
// With `fill`, the new table is handed to it before it takes its name (open
// under no alias, its path the temporary file's), and what fill appends and
// assigns is committed first: the table appears with that content or not at
// all. A failure of fill (or of its commit) leaves no file.
Status createTable(const std::string& path, const std::vector<FieldDef>& fields,
                   const std::function<Status(Table&)>& fill = {});

} // namespace dbf
