#include "platform/win/codepage.h"

#include <array>
#include <cstdint>

namespace win {
namespace {

// Windows-1252 bytes 0x80..0xFF as code page 850 bytes.
constexpr std::array<unsigned char, 128> kAnsiToOem = {
    // 0x80: € (none) ‚ ƒ „ … † ‡
    0x45,
    0x3F,
    0x2C,
    0x9F,
    0x22,
    0x2E,
    0x2B,
    0x2B,
    // 0x88: ˆ ‰ Š ‹ Œ (undefined) Ž (undefined)
    0x5E,
    0x25,
    0x53,
    0x3C,
    0x4F,
    0x3F,
    0x5A,
    0x3F,
    // 0x90: (undefined) ‘ ’ “ ” • – —
    0x3F,
    0x27,
    0x27,
    0x22,
    0x22,
    0xFA,
    0x2D,
    0x2D,
    // 0x98: ˜ ™ š › œ (undefined) ž Ÿ
    0x7E,
    0x3F,
    0x73,
    0x3E,
    0x6F,
    0x3F,
    0x7A,
    0x59,
    // 0xA0..0xFF: Latin-1, all of which code page 850 holds.
    0xFF,
    0xAD,
    0xBD,
    0x9C,
    0xCF,
    0xBE,
    0xDD,
    0xF5,
    0xF9,
    0xB8,
    0xA6,
    0xAE,
    0xAA,
    0xF0,
    0xA9,
    0xEE,
    0xF8,
    0xF1,
    0xFD,
    0xFC,
    0xEF,
    0xE6,
    0xF4,
    0xFA,
    0xF7,
    0xFB,
    0xA7,
    0xAF,
    0xAC,
    0xAB,
    0xF3,
    0xA8,
    0xB7,
    0xB5,
    0xB6,
    0xC7,
    0x8E,
    0x8F,
    0x92,
    0x80,
    0xD4,
    0x90,
    0xD2,
    0xD3,
    0xDE,
    0xD6,
    0xD7,
    0xD8,
    0xD1,
    0xA5,
    0xE3,
    0xE0,
    0xE2,
    0xE5,
    0x99,
    0x9E,
    0x9D,
    0xEB,
    0xE9,
    0xEA,
    0x9A,
    0xED,
    0xE8,
    0xE1,
    0x85,
    0xA0,
    0x83,
    0xC6,
    0x84,
    0x86,
    0x91,
    0x87,
    0x8A,
    0x82,
    0x88,
    0x89,
    0x8D,
    0xA1,
    0x8C,
    0x8B,
    0xD0,
    0xA4,
    0x95,
    0xA2,
    0x93,
    0xE4,
    0x94,
    0xF6,
    0x9B,
    0x97,
    0xA3,
    0x96,
    0x81,
    0xEC,
    0xE7,
    0x98,
};

// Code page 850 bytes 0x80..0xFF as Unicode code points.
constexpr std::array<char16_t, 128> kOemToUnicode = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Windows-1252 bytes 0x80..0x9F as Unicode code points; 0xA0..0xFF are
// Latin-1, the same numbers.
constexpr std::array<char16_t, 32> kAnsiToUnicode = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The unsigned cast matters where char is signed: byte 0xE4 would otherwise be negative, count as
// below 0x80 and skip the table. As it is, 0xE4 reads entry 0x64 and gives 0x84.
char ansiToOemByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 ? c : static_cast<char>(kAnsiToOem[b - 0x80]);
}

// Does not check cp: surrogates and values above 0x10FFFF would be encoded as they come, so
// callers must pass valid code points.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, 0x20AC gives 0xE2, 0x82, 0xAC: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t ansiToUnicode(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kAnsiToUnicode[b - 0x80];
    return b;
}

// The Windows-1252 byte of a code point, or -1 when Windows-1252 has none.
int unicodeToAnsi(char32_t cp)
{
    // Code points 0x80..0x9F are left out here because most bytes of those numbers stand for other
    // characters. The search below still finds 0x81 at index 1, but 0x80 is not in the table and
    // gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // The index is the byte's distance from 0x80: 0x0153 stands at index 28 and gives 0x9C.
    for (std::size_t i = 0; i < kAnsiToUnicode.size(); ++i) {
        if (kAnsiToUnicode[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns -1 for an
// invalid sequence (overlong, surrogate, out of range, cut short), after
// skipping its first byte only.
long decodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return -1;
    }
    std::size_t p = pos;
    for (int i = 0; i < extra; ++i, ++p) {
        if (p >= text.size())
            return -1;
        const auto b = static_cast<unsigned char>(text[p]);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    pos = p;
    return static_cast<long>(cp);
}

} // namespace

BOOL CharToOemA(const char* src, char* dst)
{
    if (src == nullptr || dst == nullptr)
        return FALSE;
    // Byte by byte, reading each source byte before writing its place, so
    // that converting a buffer in place works.
    for (;; ++src, ++dst) {
        const char c = *src;
        *dst = ansiToOemByte(c);
        // Tested after the write, so the terminator is copied too; an empty source still writes
        // one byte to dst.
        if (c == '\0')
            break;
    }
    return TRUE;
}

std::string ansiToOem(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ansiToOemByte(c);
    return out;
}

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // Only a first guess: characters such as 0x20AC take three bytes, and the string then grows by
    // itself.
    out.reserve(text.size() * 2);
    for (char c : text)
        appendUtf8(out, ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view text, bool* ok)
{
    bool allMapped = true;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const long cp = decodeUtf8(text, pos);
        const int b = cp < 0 ? -1 : unicodeToAnsi(static_cast<char32_t>(cp));
        if (b < 0) {
            allMapped = false;
            // A valid character without a Windows-1252 byte gives one "?" however long its
            // sequence, but broken input gives one for each byte that fails.
            out += '?';
        } else {
            out += static_cast<char>(b);
        }
    }
    // Empty text counts as fully mapped and sets true.
    if (ok != nullptr)
        *ok = allMapped;
    return out;
}

std::string cp850ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // For example, 0x84 reads entry 4, 0x00E4, and comes out as 0xC3 0xA4. Bytes below 0x20
        // stay control characters.
        appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kOemToUnicode[b - 0x80]});
    }
    return out;
}

} // namespace win
