/*
 * Implements the typed reads of Value and one program-wide map of named values. The map's
 * functions all pass the name through key(), so "xtag" and "XTAG" reach the same entry.
 */
#include "ui/named_values.h"

#include <cctype>
#include <map>

namespace ui {
namespace {

std::string key(std::string_view name)
{
    std::string k(name);
    // The cast matters: toupper is undefined for a negative char, which a Windows-1252 letter can
    // be.
    for (char& c : k)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

std::map<std::string, Value>& values()
{
    static std::map<std::string, Value> all; // by upper-case name
    return all;
}

} // namespace

std::optional<double> Value::number() const
{
    // Nothing is converted between kinds: a logical or the text "5" gives no number.
    if (const double* n = std::get_if<double>(&m_value))
        return *n;
    return std::nullopt;
}

std::optional<bool> Value::logical() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b;
    return std::nullopt;
}

std::optional<dbf::Date> Value::date() const
{
    if (const dbf::Date* d = std::get_if<dbf::Date>(&m_value))
        return *d;
    return std::nullopt;
}

std::string Value::textOr(std::string_view fallback) const
{
    const std::string* t = text();
    return t ? *t : std::string(fallback);
}

void setNamedValue(std::string_view name, Value value)
{
    values()[key(name)] = std::move(value);
}

Value namedValue(std::string_view name)
{
    // Uses find, since operator[] would add the missing name and make hasNamedValue true.
    const auto it = values().find(key(name));
    return it == values().end() ? Value() : it->second;
}

bool hasNamedValue(std::string_view name)
{
    return values().count(key(name)) != 0;
}

void clearNamedValues()
{
    values().clear();
}

} // namespace ui
