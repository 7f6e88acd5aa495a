#pragma once

// Blank trimming as the table fields need it: only the blank character
// counts, since that is what pads a character field.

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

} // namespace lnk
