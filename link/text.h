#pragma once

// Blank trimming as the table fields need it: only the blank character
// counts, since that is what pads a character field. The empty test is wider.

#include <string_view>

namespace lnk {

[[nodiscard]] inline std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

[[nodiscard]] inline std::string_view trimTrailingBlanks(std::string_view text)
{
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// A text counts as empty when it holds nothing but blanks, tabs, carriage
// returns and line feeds.
[[nodiscard]] inline bool isEmptyText(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace lnk
