#include "platform/dbf/dbf_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dbf::format {

namespace {

bool acceptedVersion(std::uint8_t v)
{
    switch (v) {
    case 0x03: // no memo
    case 0x83: // with a .DBT memo file
    case 0xF5: // with an .FPT memo file
    case 0x30: // with a backlink area after the field descriptors
    case 0x31:
    case 0x32: return true;
    default: return false;
    }
}

// Shared by reading and creating, so a name accepted for a new table also passes when the table is
// read back. ASCII ranges keep the result independent of the locale.
bool validNameChar(char c, bool first)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (first)
        return false;
    return (c >= '0' && c <= '9') || c == '_';
}

Status checkField(const FieldDef& f, const std::string& name)
{
    const auto fail = [&](const std::string& what) {
        return Status(Error::BadArgument, name + ": field \"" + f.name + "\" " + what);
    };
    if (f.name.empty() || f.name.size() > kMaxFieldNameLength)
        return fail("must have a name of 1 to 10 characters");
    for (std::size_t i = 0; i < f.name.size(); ++i) {
        if (!validNameChar(f.name[i], i == 0))
            return fail("has a name that is not letters, digits and '_' starting with a letter");
    }
    switch (f.type) {
    case FieldType::Character:
        if (f.width < 1 || f.width > kMaxRecordLength - 1 || f.decimals != 0)
            return fail("has a character width out of range");
        break;
    case FieldType::Numeric:
        if (f.width < 1 || f.width > kMaxNumericWidth || f.decimals < 0 ||
            (f.decimals > 0 && f.decimals > f.width - 2))
            return fail("has a numeric width or decimals out of range");
        break;
    case FieldType::Logical:
        if (f.width != 1 || f.decimals != 0)
            return fail("must be 1 wide");
        break;
    case FieldType::Date:
        if (f.width != 8 || f.decimals != 0)
            return fail("must be 8 wide");
        break;
    default: return fail("has a type this engine does not write");
    }
    return {};
}

} // namespace

std::uint16_t readLe16(const std::uint8_t* p)
{
    // Assembled from single bytes, so neither the alignment of p nor the byte order of the host
    // matters.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t readLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void writeLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void writeLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Folds ASCII letters only; other bytes, including those above 127, must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Folds like equalsIgnoreCase, so names equal there come out identical here.
std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

Status decodeLayout(std::span<const std::uint8_t> file, const std::string& name, Layout& out)
{
    out = Layout{};
    if (file.size() < kHeaderSize)
        return Status(Error::NotATable, name + ": too short for a table header (" +
                                            std::to_string(file.size()) + " bytes)");
    const std::uint8_t* h = file.data();
    if (!acceptedVersion(h[kHeaderVersion]))
        return Status(Error::NotATable, name + ": not a DBF table (version byte " +
                                            std::to_string(h[kHeaderVersion]) + ")");
    out.storedCount = readLe32(h + kHeaderRecordCount);
    out.headerLength = readLe16(h + kHeaderHeaderLength);
    out.recordLength = readLe16(h + kHeaderRecordLength);
    if (out.headerLength < kHeaderSize + kDescriptorSize + 1)
        return Status(Error::Corrupt, name + ": header length " + std::to_string(out.headerLength) +
                                          " leaves no room for a field");
    if (out.headerLength > file.size())
        return Status(Error::Corrupt, name + ": header length " + std::to_string(out.headerLength) +
                                          " runs past the end of the file");
    if (out.recordLength < 2)
        return Status(Error::Corrupt, name + ": record length " + std::to_string(out.recordLength) +
                                          " is too small");

    const std::size_t maxFields = (out.headerLength - kHeaderSize) / kDescriptorSize;
    std::size_t offset = 1;
    for (std::size_t i = 0; i < maxFields; ++i) {
        const std::uint8_t* d = h + kHeaderSize + i * kDescriptorSize;
        if (d[kFieldName] == kHeaderTerminator)
            break;
        std::size_t len = 0;
        while (len < kFieldNameSize && d[kFieldName + len] != 0)
            ++len;
        Field f;
        f.def.name.assign(reinterpret_cast<const char*>(d + kFieldName), len);
        for (std::size_t k = 0; k < f.def.name.size(); ++k) {
            if (!validNameChar(f.def.name[k], k == 0))
                return Status(Error::Corrupt, name + ": field descriptor " + std::to_string(i + 1) +
                                                  " has no valid name");
        }
        if (f.def.name.empty() || f.def.name.size() > kMaxFieldNameLength)
            return Status(Error::Corrupt, name + ": field descriptor " + std::to_string(i + 1) +
                                              " has no valid name");
        const char type = static_cast<char>(d[kFieldType]);
        const int lo = d[kFieldLength];
        const int hi = d[kFieldDecimals];
        const std::string fieldName = name + ": field " + f.def.name;
        switch (type) {
        case 'C':
            // Widths above 255 keep their high byte in the decimals byte.
            f.def.type = FieldType::Character;
            f.def.width = lo + 256 * hi;
            break;
        case 'N':
        case 'F':
            f.def.type = FieldType::Numeric;
            f.def.width = lo;
            f.def.decimals = hi;
            if (f.def.width < 1 || f.def.decimals >= f.def.width)
                return Status(Error::Corrupt, fieldName + " has width " + std::to_string(lo) +
                                                  " and " + std::to_string(hi) + " decimals");
            break;
        case 'L':
            f.def.type = FieldType::Logical;
            f.def.width = lo;
            if (lo != 1)
                return Status(Error::Corrupt,
                              fieldName + " is a logical field " + std::to_string(lo) + " wide");
            break;
        case 'D':
            f.def.type = FieldType::Date;
            f.def.width = lo;
            if (lo != 8)
                return Status(Error::NotATable, fieldName + " is a date field " +
                                                    std::to_string(lo) +
                                                    " wide, which this engine does not read");
            break;
        default:
            return Status(Error::NotATable, fieldName + " has type '" + std::string(1, type) +
                                                "', which this engine does not read");
        }
        if (f.def.width < 1)
            return Status(Error::Corrupt, fieldName + " has width 0");
        f.offset = offset;
        offset += static_cast<std::size_t>(f.def.width);
        out.fields.push_back(std::move(f));
    }
    if (out.fields.empty())
        return Status(Error::Corrupt, name + ": the header describes no field");
    if (offset != out.recordLength)
        return Status(Error::Corrupt, name + ": record length " + std::to_string(out.recordLength) +
                                          " does not add up to the fields (" +
                                          std::to_string(offset) + ")");
    out.header.assign(h, h + out.headerLength);
    return {};
}

Status encodeNewTable(const std::vector<FieldDef>& fields, const std::string& name,
                      std::vector<std::uint8_t>& out)
{
    if (fields.empty())
        return Status(Error::BadArgument, name + ": a table needs at least one field");
    std::size_t recordLength = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Status st = checkField(fields[i], name);
        if (!st.ok())
            return st;
        for (std::size_t j = 0; j < i; ++j) {
            if (equalsIgnoreCase(fields[i].name, fields[j].name))
                return Status(Error::BadArgument,
                              name + ": field \"" + fields[i].name + "\" appears twice");
        }
        recordLength += static_cast<std::size_t>(fields[i].width);
    }
    if (recordLength > kMaxRecordLength)
        return Status(Error::BadArgument, name + ": the fields make a record longer than " +
                                              std::to_string(kMaxRecordLength) + " bytes");
    // Terminator followed by one NUL, as the CDX engines write it.
    const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 2;
    if (headerLength > 0xFFFF)
        return Status(Error::BadArgument, name + ": too many fields");
    out.assign(headerLength + 1, 0);
    out[kHeaderVersion] = kVersionNoMemo;
    writeLe16(&out[kHeaderHeaderLength], static_cast<std::uint16_t>(headerLength));
    writeLe16(&out[kHeaderRecordLength], static_cast<std::uint16_t>(recordLength));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t* d = &out[kHeaderSize + i * kDescriptorSize];
        const std::string n = upper(fields[i].name);
        std::copy(n.begin(), n.end(), d + kFieldName);
        d[kFieldType] = static_cast<std::uint8_t>(fields[i].type);
        if (fields[i].type == FieldType::Character) {
            // Width 256 does not fit the length byte: the high byte goes into the decimals byte.
            d[kFieldLength] = static_cast<std::uint8_t>(fields[i].width & 0xFF);
            d[kFieldDecimals] = static_cast<std::uint8_t>(fields[i].width >> 8);
        } else {
            d[kFieldLength] = static_cast<std::uint8_t>(fields[i].width);
            d[kFieldDecimals] = static_cast<std::uint8_t>(fields[i].decimals);
        }
    }
    out[headerLength - 2] = kHeaderTerminator;
    out[headerLength - 1] = 0;
    out[headerLength] = kEndOfFile;
    stampHeader(out, 0);
    return {};
}

void stampHeader(std::vector<std::uint8_t>& header, std::uint32_t recordCount)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Year as years since 1900, as the xBase engines write it.
    header[kHeaderYear] = static_cast<std::uint8_t>(tm.tm_year);
    header[kHeaderMonth] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    header[kHeaderDay] = static_cast<std::uint8_t>(tm.tm_mday);
    writeLe32(&header[kHeaderRecordCount], recordCount);
}

// Skips leading blanks, takes one sign, then reads digits and at most one point up to the first
// other character. Blanks or asterisks give 0, and "1E5" gives 1 because exponents are not read.
double parseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    std::string all;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            all += c;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        all += c;
        // Eighteen digits always fit into 64 bits. Longer texts are counted on, leading zeros
        // included, and go through strtod with the characters collected in all.
        if (digits < 18) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            if (point)
                ++fraction;
        }
        ++digits;
    }
    double value;
    if (digits > 18) {
        value = std::strtod(all.c_str(), nullptr);
    } else {
        // An exact integer divided once, as the stored text means it.
        value = static_cast<double>(mantissa);
        // For 12.34 the mantissa is 1234 and fraction is 2, giving 1234 / 100.
        if (fraction > 0)
            value /= std::pow(10.0, fraction);
    }
    // Turns "-0.00" into plain zero; negating it would return a negative zero.
    if (value == 0)
        return 0.0;
    return negative ? -value : value;
}

// Rounds to an integer first and places the point in its digits afterwards, so the value is
// rounded to decimals only once.
std::string formatNumber(double value, int width, int decimals)
{
    const std::string stars(static_cast<std::size_t>(std::max(width, 0)), '*');
    if (!std::isfinite(value))
        return stars;
    const double scaled = value * std::pow(10.0, decimals);
    // Half away from zero; a binary value just under a half (8.995) counts as the half.
    const double nudged = scaled + std::copysign(std::fabs(scaled) * 8 * DBL_EPSILON, scaled);
    // With 2 decimals, 8.995 is nudged to at least 899.5, rounds to 900 and prints as 9.00.
    const double rounded = std::round(nudged);
    // Keeps the conversion to unsigned long long below within its range.
    if (std::fabs(rounded) >= 9.0e18)
        return stars;
    // Taken after rounding, so -0.001 with 2 decimals prints 0.00 without a sign.
    const bool negative = rounded < 0;
    std::string digits = std::to_string(static_cast<unsigned long long>(std::fabs(rounded)));
    if (decimals > 0) {
        // Pads so that a digit stands before the point: 0.05 with 2 decimals has the digits "5",
        // becomes "005" and then "0.05".
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    if (negative)
        digits.insert(0, 1, '-');
    // Sign and point count as well: -12.50 needs 6 places and fills a width of 5 with asterisks.
    if (digits.size() > static_cast<std::size_t>(width))
        return stars;
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// A blank or '?', used for a logical value not yet entered, reads as false.
bool parseLogical(char c)
{
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

bool validDate(const Date& d)
{
    // Must come before the table lookup, since the month serves as its index. The empty date fails
    // here too.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[d.month - 1];
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.month == 2 && leap)
        days = 29;
    return d.day <= days;
}

Date parseDate(std::string_view text)
{
    if (text.size() != 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9')
            return {};
        v[i] = text[static_cast<std::size_t>(i)] - '0';
    }
    Date d{v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]};
    // Eight digits are not yet a date: 20230229 passes the loop and becomes the empty date here.
    return validDate(d) ? d : Date{};
}

std::string formatDate(const Date& d)
{
    if (d.empty() || !validDate(d))
        return std::string(8, ' ');
    char buf[40]; // room for any int, though a valid date has four year digits
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

long julianDay(const Date& d)
{
    if (d.empty() || !validDate(d))
        return 0;
    // Years are counted from March so that a leap day falls at the end. January and February get a
    // = 1 and become months 10 and 11 of the year before.
    const long a = (14 - d.month) / 12;
    const long y = d.year + 4800 - a;
    const long m = d.month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m, counted from March. For 2000-01-01,
    // y is 6799 and m is 10, which gives 306 days and the result 2451545.
    return d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace dbf::format
