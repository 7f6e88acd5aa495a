#pragma once

#include <string>
#include <utility>

namespace dbf {

enum class Error {
    None,
    NotFound,    // the file does not exist
    Exists,      // the file to be created exists already
    NotAFolder,  // a folder on the path is a file
    Link,        // the file is a symbolic link, which the engine neither follows nor replaces
    InUse,       // another work area or another running copy holds the file
    Permission,  // the system refused access
    NotATable,   // the file is not a DBF table (or not a CDX index)
    Corrupt,     // the file is a table or index whose contents do not add up
    DiskFull,    // no room left on the disk (or in the user's quota)
    Io,          // a read, write, sync or rename failed
    NoSuchField, // a field name the table does not have: the caller's error
    TooWide,     // a number that does not fit its field
    NoSuchAlias,
    AliasInUse,
    BadArgument,
    Stopped, // a progress step asked an index build to stop
};

// The result of an engine operation: a code and, for a failure, a message that
// names the file and what is wrong ("ARQUIVOS/ARQ003.I01: node 7 points past
// the end of the file").
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error code, std::string message) : m_code(code), m_message(std::move(message)) {}

    bool ok() const { return m_code == Error::None; }
    Error code() const { return m_code; }
    const std::string& message() const { return m_message; }

private:
    Error m_code = Error::None;
    std::string m_message;
};

} // namespace dbf
