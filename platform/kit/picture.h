#pragma once

#include "platform/dbf/field.h"

#include <optional>
#include <string>
#include <string_view>

// The input mask of an entry field, its picture: "@<functions>",
// "<template>" or "@<functions> <template>".
//
// Functions: "!" upper-cases every letter typed, "K" clears the whole field
// when the first character is typed after the field gains the focus; other
// function letters are accepted and have no effect.
//
// Template places: "9" a digit, "!" any character with its letter
// upper-cased, "X" any character. Every other template character is a
// literal that the field shows in its place and the cursor steps over.
//
// Characters are Windows-1252 codes. Upper-casing touches a to z only: the
// accented lower-case letters are the business of the character handling
// in front of the edit buffer, which may turn them into capitals itself.
namespace kit {

class Picture {
public:
    Picture() = default;
    explicit Picture(std::string_view text);

    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] const std::string& functions() const { return m_functions; }
    // The template part; empty when the picture gives only functions.
    [[nodiscard]] const std::string& mask() const { return m_mask; }
    [[nodiscard]] bool empty() const { return m_text.empty(); }

    [[nodiscard]] bool upperAll() const { return hasFunction('!'); }
    [[nodiscard]] bool clearOnFirstKey() const { return hasFunction('K'); }
    [[nodiscard]] bool hasFunction(char function) const;

    [[nodiscard]] static bool isPlace(char maskChar);
    // The character to store for c at a place of the given template
    // character, or nothing when the place does not take it.
    [[nodiscard]] std::optional<char> accept(char maskChar, char c) const;

private:
    std::string m_text;
    std::string m_functions; // upper-cased
    std::string m_mask;
};

[[nodiscard]] char upperAscii(char c);
[[nodiscard]] bool isDigit(char c);

// Dates as text under a date format such as "dd/mm/yyyy" ("dd", "mm" and
// "yyyy" or "yy", any other character a separator; letters in either case).
struct DateRules {
    std::string format = "dd/mm/yyyy";
    int epoch = 1930; // a two-digit year is read from epoch to epoch + 99
};

// "dd/mm/yyyy" -> "99/99/9999".
[[nodiscard]] std::string dateMask(std::string_view format);
// The date as the format shows it; the empty date as blanks under the
// separators ("  /  /    ").
[[nodiscard]] std::string dateToText(const dbf::Date& date, std::string_view format);
// Reads text laid out as dateMask(format) gives it. All blanks give the
// empty date; a year typed with one or two digits (the rest blank) is read
// under the epoch; anything that is not a calendar date gives nothing.
[[nodiscard]] std::optional<dbf::Date> textToDate(std::string_view text, const DateRules& rules);
[[nodiscard]] bool isCalendarDate(int year, int month, int day);

} // namespace kit
