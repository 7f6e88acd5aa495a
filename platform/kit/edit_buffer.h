#pragma once

#include "platform/dbf/field.h"
#include "platform/kit/picture.h"

#include <string>
#include <string_view>
#include <variant>

// The value an entry field is editing, laid out under its picture, with the
// edit cursor. It knows nothing of widgets: the entry field shows text(),
// puts the cursor at pos() and feeds it keys.
//
// Positions count from 0 over text(). The cursor stands on an editable place
// or, once the last place has been typed, just past the end.
//
// Values are texts (Windows-1252), numbers or dates. A number is shown
// right-aligned under its template (blanks before the digits, asterisks when
// it does not fit); the first character typed after start() clears a number
// and starts it anew at its first place, as does any field with the "K"
// function (setPos() keeps that pending, a cursor key cancels it). A
// character typed at the first place of a date's four-digit year blanks the
// rest of the year, so that a year typed with two digits reads under the
// epoch. Typing a decimal point or comma into a number right-aligns what
// has been typed and moves to the first decimal place. A date is laid out in
// the date format of the rules given; the template of the picture does not
// change that layout.
namespace kit {

enum class ValueType { Text, Number, Date };

using GetValue = std::variant<std::string, double, dbf::Date>;

[[nodiscard]] ValueType typeOf(const GetValue& value);

class EditBuffer {
public:
    EditBuffer() = default;
    EditBuffer(std::string_view picture, const GetValue& value, DateRules rules = {});

    [[nodiscard]] const Picture& picture() const { return m_picture; }
    [[nodiscard]] ValueType type() const { return m_type; }
    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] int size() const { return int(m_text.size()); }
    [[nodiscard]] int pos() const { return m_pos; }
    [[nodiscard]] bool isEditable(int place) const;

    // Shows value afresh: nothing typed, cursor on the first place.
    void load(const GetValue& value);
    // The field has gained the focus: as load(), and the next typed
    // character clears the field where the picture or the type asks for it.
    void start(const GetValue& value);

    // Puts c at the cursor, inserted (the rest of the group of places up to
    // the next literal moves right, its last character drops) or overwriting.
    void put(char c, bool insert);
    // The last put() was refused by the place under the cursor.
    [[nodiscard]] bool rejected() const { return m_rejected; }
    // The cursor has passed the last place.
    [[nodiscard]] bool full() const { return m_full; }
    // Something was typed or deleted since load().
    [[nodiscard]] bool changed() const { return m_changed; }

    void home();
    void end();
    void left();
    void right();
    // To the nearest place at or after place (past the end allowed only at
    // or beyond the end), as a mouse click puts the cursor.
    void setPos(int place);
    void backspace();
    void deleteChar();
    // Deletes the characters of [from, to) and puts the cursor at from.
    void deleteRange(int from, int to);
    void toDecimalPoint();

    // A date field holds text that is not a calendar date.
    [[nodiscard]] bool badDate() const;
    // The value the text stands for; the loaded value while the text is a
    // bad date. A text keeps the part of the loaded value beyond the
    // template.
    [[nodiscard]] GetValue value() const;

private:
    void layOut(const GetValue& value);
    [[nodiscard]] std::string numberText(double value) const;
    [[nodiscard]] double numberValue() const;
    [[nodiscard]] int firstEditable() const;
    [[nodiscard]] int lastEditable() const;
    [[nodiscard]] int nextEditable(int after) const;
    [[nodiscard]] int previousEditable(int before) const;
    [[nodiscard]] int groupEnd(int place) const;
    void deleteAt(int place);
    void moved();

    Picture m_picture;
    DateRules m_rules;
    ValueType m_type = ValueType::Text;
    GetValue m_loaded = std::string();
    std::string m_mask; // one template character per place of m_text
    std::string m_text;
    int m_decimalPoint = -1; // index in m_text of a number's decimal point
    int m_yearStart = -1;    // index in m_text of a date's four-digit year
    int m_pos = 0;
    bool m_clear = false;
    bool m_rejected = false;
    bool m_full = false;
    bool m_changed = false;
};

} // namespace kit
