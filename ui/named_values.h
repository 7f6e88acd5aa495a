#pragma once

#include "platform/dbf/field.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// Values as the shared routines take them, and the program-wide named values.
//
// A Value is nothing, a text, a number, a logical or a date. A routine's
// optional argument is a Value: nothing, or a value of the wrong kind, takes
// the argument's default. Texts are Windows-1252 (one byte a character), as
// the tables and entry fields hold them, unless a routine says otherwise.
namespace ui {

class Value {
public:
    Value() = default;
    Value(const char* text)
        : m_value(std::string(text)) {} // NOLINT: implicit, as the callers write values
    Value(std::string text) : m_value(std::move(text)) {} // NOLINT
    Value(double number) : m_value(number) {}             // NOLINT
    Value(int number) : m_value(double(number)) {}        // NOLINT
    Value(bool logical) : m_value(logical) {}             // NOLINT
    Value(dbf::Date date) : m_value(date) {}              // NOLINT

    [[nodiscard]] bool isNothing() const { return std::holds_alternative<std::monostate>(m_value); }
    // The value when it is of that kind; nothing otherwise.
    [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&m_value); }
    [[nodiscard]] std::optional<double> number() const;
    [[nodiscard]] std::optional<bool> logical() const;
    [[nodiscard]] std::optional<dbf::Date> date() const;

    // The value when it is of that kind, else `fallback`.
    [[nodiscard]] std::string textOr(std::string_view fallback) const;
    [[nodiscard]] double numberOr(double fallback) const { return number().value_or(fallback); }
    [[nodiscard]] bool logicalOr(bool fallback) const { return logical().value_or(fallback); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::string, double, bool, dbf::Date> m_value;
};

// The program-wide named values: kept under a name, found by that name
// without regard to case, and kept until the program ends (or a test clears
// them). Setting a name that exists already overwrites its value.
void setNamedValue(std::string_view name, Value value);
// The value of that name; nothing when there is none.
[[nodiscard]] Value namedValue(std::string_view name);
[[nodiscard]] bool hasNamedValue(std::string_view name);
void clearNamedValues();

} // namespace ui
