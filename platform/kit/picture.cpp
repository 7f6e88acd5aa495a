/*
 * Parses entry-field pictures, decides which characters a template place takes, and converts dates
 * to and from text. The date functions look for the letters d, m and y in the format and leave its
 * other characters as separators. dateMask, dateToText and textToDate share the positions of the
 * format, so a text written by one fits the others. Input that does not fit comes back as nullopt,
 * not as an exception.
 */
#include "platform/kit/picture.h"

namespace kit {

Picture::Picture(std::string_view text) : m_text(text)
{
    if (!text.empty() && text.front() == '@') {
        // The functions run to the first blank; the template follows it.
        const std::size_t blank = text.find(' ');
        // "@K! XX9" gives the functions "K!" and the template "XX9"; "@!" has no blank, so all of
        // it is functions and the template stays empty.
        const std::string_view functions =
            text.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
        for (char c : functions)
            m_functions += upperAscii(c);
        if (blank != std::string_view::npos)
            m_mask = std::string(text.substr(blank + 1));
    } else {
        m_mask = std::string(text);
    }
}

bool Picture::hasFunction(char function) const
{
    return m_functions.find(upperAscii(function)) != std::string::npos;
}

bool Picture::isPlace(char maskChar)
{
    // Keep this list in step with the switch in accept, which refuses every character for a place
    // it does not know.
    return maskChar == '9' || maskChar == '!' || maskChar == 'X' || maskChar == 'x';
}

std::optional<char> Picture::accept(char maskChar, char c) const
{
    // Where char is signed, codes from 128 up are negative and would be taken for control codes
    // below 32.
    const unsigned char code = static_cast<unsigned char>(c);
    // Control codes never reach the buffer, whatever the place.
    if (code < 32 || code == 127)
        return std::nullopt;
    switch (maskChar) {
    case '9':
        if (!isDigit(c))
            return std::nullopt;
        return c;
    case '!': return upperAscii(c);
    case 'X':
    case 'x': return upperAll() ? upperAscii(c) : c;
    default: return std::nullopt;
    }
}

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isDateLetter(char c)
{
    const char l = lowerAscii(c);
    return l == 'd' || l == 'm' || l == 'y';
}

void putNumber(std::string& out, std::size_t at, std::size_t width, int value)
{
    // Fills from the right with leading zeros and drops digits that do not fit: 7 in width 2 gives
    // "07".
    for (std::size_t i = width; i-- > 0;) {
        out[at + i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::string dateMask(std::string_view format)
{
    std::string mask(format);
    for (char& c : mask)
        if (isDateLetter(c))
            c = '9';
    return mask;
}

std::string dateToText(const dbf::Date& date, std::string_view format)
{
    std::string text(format);
    for (std::size_t i = 0; i < text.size();) {
        const char letter = lowerAscii(text[i]);
        if (!isDateLetter(letter)) {
            ++i;
            continue;
        }
        std::size_t run = i;
        // A run ends where the letter changes, so "ddmmyy" falls into three parts without any
        // separators.
        while (run < text.size() && lowerAscii(text[run]) == letter)
            ++run;
        const std::size_t width = run - i;
        if (date.empty()) {
            // Blanks replace the run one for one, so the length and the later positions stay as
            // they are.
            text.replace(i, width, width, ' ');
        } else {
            int value = letter == 'd' ? date.day : letter == 'm' ? date.month : date.year;
            // 2024 is written as "24" under "yy".
            if (letter == 'y' && width < 4)
                value %= 100;
            putNumber(text, i, width, value);
        }
        i = run;
    }
    return text;
}

bool isCalendarDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[month - 1];
    // 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap)
        days = 29;
    return day <= days;
}

std::optional<dbf::Date> textToDate(std::string_view text, const DateRules& rules)
{
    const std::string_view format = rules.format;
    // Equal lengths let one index serve both strings below. Only the places of date letters are
    // read; the separators in the text are not compared with the format.
    if (text.size() != format.size())
        return std::nullopt;

    bool allBlank = true;
    for (std::size_t i = 0; i < format.size(); ++i)
        if (isDateLetter(format[i]) && text[i] != ' ')
            allBlank = false;
    if (allBlank)
        return dbf::Date{};

    // -1 marks a part not seen, so a format that lacks the day, month or year never gives a date,
    // except for the all-blank case above.
    int day = -1, month = -1, year = -1;
    for (std::size_t i = 0; i < format.size();) {
        const char letter = lowerAscii(format[i]);
        if (!isDateLetter(letter)) {
            ++i;
            continue;
        }
        std::size_t run = i;
        while (run < format.size() && lowerAscii(format[run]) == letter)
            ++run;
        // Blanks may stand before or after the digits ("7 ", " 7"), never
        // between them.
        std::string_view part = text.substr(i, run - i);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (part.empty())
            return std::nullopt;
        int value = 0;
        for (char c : part) {
            if (!isDigit(c))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // The digits typed decide, not the width of the run, so "30" followed by two blanks under
        // "yyyy" is a two-digit year. With epoch 1930, 30 becomes 1930, while 29 becomes 1929,
        // lies before the epoch and moves to 2029.
        if (letter == 'y' && part.size() <= 2) {
            const int century = rules.epoch - rules.epoch % 100;
            value = century + value;
            if (value < rules.epoch)
                value += 100;
        }
        (letter == 'd' ? day : letter == 'm' ? month : year) = value;
        i = run;
    }
    if (day < 0 || month < 0 || year < 0 || !isCalendarDate(year, month, day))
        return std::nullopt;
    return dbf::Date{year, month, day};
}

} // namespace kit
