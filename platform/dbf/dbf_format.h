#pragma once

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The DBF table layout: a 32-byte header, 32-byte field descriptors, a
// terminator, then fixed-length records that each start with a deletion flag.
namespace dbf::format {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kHeaderVersion = 0;
inline constexpr std::size_t kHeaderYear = 1;
inline constexpr std::size_t kHeaderMonth = 2;
inline constexpr std::size_t kHeaderDay = 3;
inline constexpr std::size_t kHeaderRecordCount = 4;   // uint32 LE
inline constexpr std::size_t kHeaderHeaderLength = 8;  // uint16 LE
inline constexpr std::size_t kHeaderRecordLength = 10; // uint16 LE
inline constexpr std::size_t kHeaderTableFlags = 28;

inline constexpr std::size_t kFieldName = 0;
inline constexpr std::size_t kFieldNameSize = 11;
inline constexpr std::size_t kFieldType = 11;
inline constexpr std::size_t kFieldLength = 16;
inline constexpr std::size_t kFieldDecimals = 17; // for C fields the length's high byte

inline constexpr std::uint8_t kVersionNoMemo = 0x03;
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::uint8_t kLiveFlag = ' ';
inline constexpr std::uint8_t kDeletedFlag = '*';
inline constexpr std::uint8_t kProductionIndexFlag = 0x01;

inline constexpr int kMaxFieldNameLength = 10;
inline constexpr int kMaxNumericWidth = 20;
inline constexpr int kMaxRecordLength = 65535;

struct Field {
    FieldDef def;
    std::size_t offset = 0; // from the start of the record, deletion flag at 0
};

// What a table's header says, after checking.
struct Layout {
    std::vector<std::uint8_t> header; // the header area as stored, headerLength bytes
    std::vector<Field> fields;
    std::uint32_t headerLength = 0;
    std::uint32_t recordLength = 0;
    std::uint32_t storedCount = 0; // the count the header claims
};

// Checks the header of a table file and its field descriptors. `name` goes
// into every message.
Status decodeLayout(std::span<const std::uint8_t> file, const std::string& name, Layout& out);

// The bytes of a new empty table: header, descriptors, terminator, filler and
// the end-of-file byte. Fails on a field list no engine could store.
Status encodeNewTable(const std::vector<FieldDef>& fields, const std::string& name,
                      std::vector<std::uint8_t>& out);

// Writes count and today's date into the first bytes of a header.
void stampHeader(std::vector<std::uint8_t>& header, std::uint32_t recordCount);

std::uint16_t readLe16(const std::uint8_t* p);
std::uint32_t readLe32(const std::uint8_t* p);
void writeLe16(std::uint8_t* p, std::uint16_t v);
void writeLe32(std::uint8_t* p, std::uint32_t v);

// Field values as stored text.
double parseNumber(std::string_view text);
// Right-aligned in `width` with `decimals` digits after the point, rounded
// half away from zero; all '*' when it does not fit.
std::string formatNumber(double value, int width, int decimals);
bool parseLogical(char c);
Date parseDate(std::string_view text); // anything that is not a valid date is the empty date
bool validDate(const Date& d);
std::string formatDate(const Date& d); // 8 blanks for the empty date
long julianDay(const Date& d);         // 0 for the empty date

bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string upper(std::string_view s);

} // namespace dbf::format
