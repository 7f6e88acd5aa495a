#pragma once

#include <string>

namespace dbf {

enum class FieldType : char { Character = 'C', Numeric = 'N', Logical = 'L', Date = 'D' };

// One column of a table. Character fields may be wider than 255.
struct FieldDef {
    std::string name; // at most 10 characters, stored in capitals
    FieldType type = FieldType::Character;
    int width = 1;
    int decimals = 0;
};

// A calendar date as a D field holds it; all zero is the empty date.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    bool empty() const { return year == 0 && month == 0 && day == 0; }
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace dbf
