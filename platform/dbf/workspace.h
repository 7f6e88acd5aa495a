#pragma once

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class Table;

// The open tables of a program, by alias (matched without regard to case).
// Every table is opened exclusively: while it is open, a second opening of the
// same file fails, from this process or another (OS locks).
class Workspace {
public:
    Workspace();
    ~Workspace(); // closes every table
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Status open(std::string_view alias, const std::string& path);
    Table* table(std::string_view alias) const; // nullptr when the alias is not open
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

bool fileExists(const std::string& path);
// Creates a new, empty, closed table; fails when the file exists.
Status createTable(const std::string& path, const std::vector<FieldDef>& fields);

} // namespace dbf
