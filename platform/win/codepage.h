#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

namespace win {

// The two code pages of the system: the tables and screens hold Windows-1252
// text (the ANSI code page), the panels receive code page 850 (the OEM code
// page). Every conversion between them maps byte for byte and keeps the
// length; bytes below 0x80 are the same in both.
//
// A Windows-1252 character that code page 850 lacks becomes the closest
// character 850 has (’ and ‘ become ', “ ” „ become ", – and — become -,
// Š becomes S, Ÿ becomes Y, … becomes ., • becomes ·), and "?" where there is
// none (™ and the five bytes Windows-1252 leaves undefined).

// Converts the NUL-terminated Windows-1252 text `src` into `dst`, which must
// have room for as many bytes; `src` and `dst` may be the same buffer.
// Returns TRUE (it cannot fail for valid pointers; null pointers give FALSE).
BOOL CharToOemA(const char* src, char* dst);

// Windows-1252 to code page 850, every byte (NUL included), length kept.
[[nodiscard]] std::string ansiToOem(std::string_view text);

// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, as Windows does, so that utf8ToCp1252 gives them back.
[[nodiscard]] std::string cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. A character Windows-1252 lacks, or a byte that is no
// valid UTF-8, becomes "?" and sets *ok to false; otherwise *ok is true.
[[nodiscard]] std::string utf8ToCp1252(std::string_view text, bool* ok = nullptr);

// Code page 850 to UTF-8 (the box-drawing characters included).
[[nodiscard]] std::string cp850ToUtf8(std::string_view text);

} // namespace win
