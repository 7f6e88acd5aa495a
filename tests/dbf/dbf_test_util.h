#pragma once

#include "platform/dbf/field.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dbf {
class Table;
} // namespace dbf

namespace dbf::test {

// Record numbers of a walk in the current order from the top.
std::vector<std::uint32_t> walk(Table& t);

// A private directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The field layout of a panel's line table.
std::vector<FieldDef> lineFields();

// Creates a line table at `table` with its index at `index` and one line
// per position, in the order given, and closes both.
void makeLineTable(const std::string& table, const std::string& index,
                   const std::vector<int>& positions);

std::vector<std::uint8_t> readBytes(const std::string& path);
// Little-endian numbers and raw text at a byte offset of a file's bytes.
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at);
std::string str(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Writes `bytes` as `change` leaves them into `path`.
void writeChanged(const std::string& path, std::vector<std::uint8_t> bytes,
                  const std::function<void(std::vector<std::uint8_t>&)>& change);
std::string fixture(const std::string& name); // a file of the reference ARQUIVOS directory
// A parameter's name as a test name takes it: blanks become underscores.
std::string testName(std::string name);
// An index file of this engine without the stamp it keeps in the order's
// header, as the other engines' files are.
std::vector<std::uint8_t> withoutStamp(std::vector<std::uint8_t> bytes);
// Checks a one-order CDX file against every rule the other engines insist
// on, level by level: sibling links, the root bit, parents that repeat
// their child's last key and record exactly, exact leaf free space, keys in
// (key, record) order; `expectedKeys` keys in a tree at least `minDepth` deep.
void checkIndexTree(const std::vector<std::uint8_t>& bytes, std::size_t expectedKeys,
                    int minDepth = 1);
// Copies the reference ARQUIVOS files into `dir` (writable copies).
void copyFixtures(const std::filesystem::path& dir);

} // namespace dbf::test
