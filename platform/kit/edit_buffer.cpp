/*
 * Turns a text, number or date into a line of characters and edits that line in place. load() and
 * start() both go through layOut(), which fills m_mask and m_text so that the mask character at an
 * index governs the text character at the same index. Typing and deleting then work on m_text
 * alone, stepping over places the mask marks as literals, and set m_changed. value() parses the
 * line back only when m_changed is set. The cursor m_pos may equal size(), which means past the
 * end, so code that indexes with it has to check first.
 */
#include "platform/kit/edit_buffer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kit {

ValueType typeOf(const GetValue& value)
{
    if (std::holds_alternative<double>(value))
        return ValueType::Number;
    if (std::holds_alternative<dbf::Date>(value))
        return ValueType::Date;
    return ValueType::Text;
}

EditBuffer::EditBuffer(std::string_view picture, const GetValue& value, DateRules rules)
    : m_picture(picture), m_rules(std::move(rules))
{
    load(value);
}

// Accepts any index, also -1 and size(), and answers false there. groupEnd() and deleteChar() rely
// on this to stop at the end of the text.
bool EditBuffer::isEditable(int place) const
{
    return place >= 0 && std::size_t(place) < m_mask.size() &&
           Picture::isPlace(m_mask[std::size_t(place)]);
}

void EditBuffer::load(const GetValue& value)
{
    m_loaded = value;
    m_type = typeOf(value);
    // Needs m_type set just before, and must itself run before firstEditable(), which searches the
    // new mask.
    layOut(value);
    m_pos = std::max(firstEditable(), 0);
    m_clear = false;
    m_rejected = false;
    m_full = false;
    m_changed = false;
}

void EditBuffer::start(const GetValue& value)
{
    load(value);
    // Set after load(), which resets the flag. The text stays visible until put() accepts a first
    // character.
    m_clear = m_picture.clearOnFirstKey() || m_type == ValueType::Number;
}

void EditBuffer::layOut(const GetValue& value)
{
    m_decimalPoint = -1;
    m_yearStart = -1;
    switch (m_type) {
    case ValueType::Text: {
        const std::string& text = std::get<std::string>(value);
        // Without a template the loaded text sets the width: "ABC" gives three places and cannot
        // grow, and an empty text gives none, so put() rejects every character.
        m_mask = m_picture.mask().empty() ? std::string(text.size(), 'X') : m_picture.mask();
        m_text.assign(m_mask.size(), ' ');
        for (std::size_t i = 0; i < m_mask.size(); ++i) {
            const char place = m_mask[i];
            if (!Picture::isPlace(place)) {
                m_text[i] = place;
                continue;
            }
            // The text is indexed by mask position, literals included. With a literal at index 3,
            // text[3] is not shown and text[4] still lands at index 4.
            const char c = i < text.size() ? text[i] : ' ';
            m_text[i] = place == '!' || m_picture.upperAll() ? upperAscii(c) : c;
        }
        break;
    }
    case ValueType::Number: {
        const double number = std::get<double>(value);
        if (!m_picture.mask().empty())
            m_mask = m_picture.mask();
        else
            m_mask = std::floor(number) == number ? "9999999999" : "9999999999.99";
        const std::size_t point = m_mask.find('.');
        if (point != std::string::npos)
            m_decimalPoint = int(point);
        m_text = numberText(number);
        break;
    }
    case ValueType::Date: {
        m_mask = dateMask(m_rules.format);
        m_text = dateToText(std::get<dbf::Date>(value), m_rules.format);
        std::string lower = m_rules.format;
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        const std::size_t year = lower.find("yyyy");
        // Stays -1 for a format without a four-digit year, and put() then never blanks a year.
        m_yearStart = year == std::string::npos ? -1 : int(year);
        break;
    }
    }
}

// Under "9,999.99" the value 1234.5 becomes "1,234.50", and 12.5 becomes "12.50" with three blanks
// before it, the comma blanked too. Rounding comes before the fit test: 9999.999 turns into
// 10000.00, five digits for four places, and shows asterisks.
std::string EditBuffer::numberText(double value) const
{
    std::string text = m_mask;
    std::vector<int> integerPlaces, decimalPlaces;
    for (int i = 0; i < int(m_mask.size()); ++i) {
        if (!isEditable(i))
            continue;
        (m_decimalPoint >= 0 && i > m_decimalPoint ? decimalPlaces : integerPlaces).push_back(i);
        text[std::size_t(i)] = ' ';
    }

    bool fits = std::isfinite(value);
    std::string integerDigits, decimalDigits;
    if (fits) {
        const int decimals = int(decimalPlaces.size());
        // The largest double has 309 integer digits; a mask has far fewer
        // decimals than the rest of the room.
        std::array<char, 1024> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                           std::fabs(value), std::chars_format::fixed, decimals);
        const std::string digits(buffer.data(),
                                 written.ec == std::errc{} ? written.ptr : buffer.data());
        const std::size_t point = digits.find('.');
        integerDigits = digits.substr(0, point);
        if (point != std::string::npos)
            decimalDigits = digits.substr(point + 1);
        // The sign is kept only if a nonzero digit survives rounding, so -0.001 with two decimals
        // shows as 0.00. A minus takes up an integer place like a digit.
        const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
        if (negative)
            integerDigits.insert(integerDigits.begin(), '-');
        // A pure fraction shows no integer digit when there is no room for
        // one, as in ".50" under ".99".
        if (integerPlaces.empty() && (integerDigits == "0" || integerDigits.empty()))
            integerDigits.clear();
        fits = !digits.empty() && integerDigits.size() <= integerPlaces.size();
    }
    if (!fits) {
        for (int place : integerPlaces)
            text[std::size_t(place)] = '*';
        for (int place : decimalPlaces)
            text[std::size_t(place)] = '*';
        return text;
    }

    for (std::size_t i = 0; i < integerDigits.size(); ++i)
        text[std::size_t(integerPlaces[integerPlaces.size() - integerDigits.size() + i])] =
            integerDigits[i];
    for (std::size_t i = 0; i < decimalDigits.size() && i < decimalPlaces.size(); ++i)
        text[std::size_t(decimalPlaces[i])] = decimalDigits[i];
    // Separators of the integer part show only between digits.
    const int integerEnd = m_decimalPoint >= 0 ? m_decimalPoint : int(m_mask.size());
    bool digitSeen = false;
    for (int i = 0; i < integerEnd; ++i) {
        if (isEditable(i))
            digitSeen = digitSeen || text[std::size_t(i)] != ' ';
        else if (!digitSeen)
            text[std::size_t(i)] = ' ';
    }
    return text;
}

double EditBuffer::numberValue() const
{
    std::string digits;
    bool negative = false;
    for (int i = 0; i < size(); ++i) {
        const char c = m_text[std::size_t(i)];
        // Tested before isEditable(), because the decimal point is itself a literal and would be
        // skipped with the separators.
        if (i == m_decimalPoint)
            digits += '.';
        else if (!isEditable(i))
            continue;
        else if (isDigit(c))
            digits += c;
        else if (c == '-')
            negative = true;
    }
    // A field with no digit left, such as one blanked by deleting, counts as zero.
    if (digits.find_first_of("0123456789") == std::string::npos)
        return 0.0;
    const double value = std::strtod(digits.c_str(), nullptr);
    return negative ? -value : value;
}

int EditBuffer::firstEditable() const
{
    return nextEditable(-1);
}

int EditBuffer::lastEditable() const
{
    return previousEditable(size());
}

int EditBuffer::nextEditable(int after) const
{
    for (int i = std::max(after + 1, 0); i < size(); ++i)
        if (isEditable(i))
            return i;
    return -1;
}

int EditBuffer::previousEditable(int before) const
{
    for (int i = std::min(before - 1, size() - 1); i >= 0; --i)
        if (isEditable(i))
            return i;
    return -1;
}

// Expects an editable place. The result bounds the shifting done by put() and deleteAt(), so
// characters never cross a literal.
int EditBuffer::groupEnd(int place) const
{
    int end = place;
    while (isEditable(end + 1))
        ++end;
    return end;
}

// Called even when the cursor could not move: pressing left on the first place still cancels the
// pending clear, and the next character then edits the old text.
void EditBuffer::moved()
{
    m_clear = false;
    m_rejected = false;
    m_full = false;
}

void EditBuffer::put(char c, bool insert)
{
    m_rejected = false;
    m_full = false;
    if (firstEditable() < 0) {
        m_rejected = true;
        return;
    }
    // A field that clears on the first key starts again at its first place,
    // wherever a click has put the cursor.
    if (m_clear)
        m_pos = firstEditable();
    if (m_pos >= size()) {
        m_full = true;
        return;
    }
    // Checked before anything is cleared, so a refused first character leaves the old text and the
    // pending clear as they were.
    const std::optional<char> stored = m_picture.accept(m_mask[std::size_t(m_pos)], c);
    if (!stored) {
        m_rejected = true;
        return;
    }
    if (m_clear) {
        for (int i = 0; i < size(); ++i)
            if (isEditable(i))
                m_text[std::size_t(i)] = ' ';
        m_pos = firstEditable();
        m_clear = false;
    }
    if (insert) {
        // Runs from the end down so each character is copied before it is overwritten: X inserted
        // at index 1 of "ABCD" gives "AXBC".
        for (int i = groupEnd(m_pos); i > m_pos; --i)
            m_text[std::size_t(i)] = m_text[std::size_t(i - 1)];
    }
    m_text[std::size_t(m_pos)] = *stored;
    m_changed = true;
    // Typing a year anew starts from blanks, so that "07" typed over 2026
    // reads as a two-digit year (2007), not as 0726.
    if (m_pos == m_yearStart) {
        // Comes after the insert shift, so digits pushed right within the year are blanked as
        // well.
        for (int i = m_pos + 1; i < m_pos + 4; ++i)
            m_text[std::size_t(i)] = ' ';
    }
    const int next = nextEditable(m_pos);
    if (next < 0) {
        m_pos = size();
        m_full = true;
    } else {
        m_pos = next;
    }
}

void EditBuffer::home()
{
    m_pos = std::max(firstEditable(), 0);
    moved();
}

void EditBuffer::end()
{
    int lastUsed = -1;
    for (int i = 0; i < size(); ++i)
        if (isEditable(i) && m_text[std::size_t(i)] != ' ')
            lastUsed = i;
    if (lastUsed < 0)
        m_pos = std::max(firstEditable(), 0);
    else
        setPos(lastUsed + 1);
    moved();
}

void EditBuffer::left()
{
    const int previous = previousEditable(m_pos);
    if (previous >= 0)
        m_pos = previous;
    moved();
}

void EditBuffer::right()
{
    if (m_pos < size()) {
        const int next = nextEditable(m_pos);
        m_pos = next < 0 ? size() : next;
    }
    moved();
}

// Does not call moved(), so a pending clear survives. With no editable place at all the cursor
// stays at 0.
void EditBuffer::setPos(int place)
{
    int target = size();
    if (place < size()) {
        const int next = nextEditable(std::max(place, 0) - 1);
        if (next >= 0)
            target = next;
    }
    if (firstEditable() < 0)
        target = 0;
    if (target != m_pos) {
        m_pos = target;
        m_rejected = false;
        m_full = false;
    }
}

// Expects an editable place. Deleting index 1 of "1234" gives "134" and a blank; later groups do
// not move.
void EditBuffer::deleteAt(int place)
{
    const int end = groupEnd(place);
    for (int i = place; i < end; ++i)
        m_text[std::size_t(i)] = m_text[std::size_t(i + 1)];
    m_text[std::size_t(end)] = ' ';
    m_changed = true;
}

void EditBuffer::backspace()
{
    // Looks back over literals, so at the start of one group this deletes the last character of
    // the group before.
    const int previous = previousEditable(m_pos);
    if (previous >= 0) {
        m_pos = previous;
        deleteAt(previous);
    }
    moved();
}

void EditBuffer::deleteChar()
{
    if (isEditable(m_pos))
        deleteAt(m_pos);
    moved();
}

void EditBuffer::deleteRange(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, size());
    // From the end backwards, so that each deletion leaves the places still
    // to be deleted where they were.
    for (int i = to - 1; i >= from; --i)
        if (isEditable(i))
            deleteAt(i);
    m_pos = -1;
    setPos(from);
    moved();
}

void EditBuffer::toDecimalPoint()
{
    if (m_type != ValueType::Number)
        return;
    const bool changed = m_changed;
    // With "9999.99", typing 12 into a cleared field leaves it at the left; this lays it out as "
    // 12.00" and the cursor goes to index 5.
    m_text = numberText(std::get<double>(value()));
    m_changed = changed;
    int target = size();
    if (m_decimalPoint >= 0) {
        const int next = nextEditable(m_decimalPoint);
        if (next >= 0)
            target = next;
    }
    m_pos = target;
    moved();
}

// value() quietly falls back on the loaded date in this case, so a caller has to ask here to
// notice it.
bool EditBuffer::badDate() const
{
    return m_type == ValueType::Date && !textToDate(m_text, m_rules).has_value();
}

GetValue EditBuffer::value() const
{
    // Returns the loaded value itself rather than what is displayed: 1.239 shown with two decimals
    // is not rounded by a mere visit, and a number shown as asterisks is not lost.
    if (!m_changed)
        return m_loaded;
    switch (m_type) {
    case ValueType::Text: {
        std::string text = m_text;
        const std::string& loaded = std::get<std::string>(m_loaded);
        // If "ABCDEFGH" was loaded under five places and the first is overtyped with X, the result
        // is "XBCDEFGH".
        if (loaded.size() > text.size())
            text += loaded.substr(text.size());
        return text;
    }
    case ValueType::Number: return numberValue();
    case ValueType::Date:
        if (const std::optional<dbf::Date> date = textToDate(m_text, m_rules))
            return *date;
        return m_loaded;
    }
    return m_loaded;
}

} // namespace kit
