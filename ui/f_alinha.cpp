/*
 * Fits a text into a field of fixed width: PALINHA settles its arguments through the two helpers,
 * then cuts, trims and pads.
 */
#include "ui/f_alinha.h"

#include "link/text.h"

#include <cctype>
#include <cmath>

namespace ui {
namespace {

std::size_t widthOf(const Value& F_TAM, std::size_t textLength)
{
    const std::optional<double> n = F_TAM.number();
    // NaN needs its own test: it would pass the comparison below, and converting it to an integer
    // is undefined.
    if (!n || std::isnan(*n))
        return textLength;
    if (*n <= 0)
        return 0;
    // The cap comes before the conversion, so an infinite width also ends as 65535.
    return std::size_t(std::min<double>(std::trunc(*n), kWidestAlignment));
}

char fillOf(const Value& F_PRE)
{
    const std::string* fill = F_PRE.text();
    if (fill == nullptr || lnk::isEmptyText(*fill))
        return ' ';
    return fill->front();
}

} // namespace

std::string PALINHA(const Value& F_MEN, const Value& F_TAM, const Value& F_TIP, const Value& F_PRE)
{
    std::string text = F_MEN.textOr("");
    const std::size_t width = widthOf(F_TAM, text.size());
    const std::string code = F_TIP.textOr("E");
    const char fill = fillOf(F_PRE);

    // Cut first, then trim: blanks the cut leaves at the end go too.
    if (width < text.size())
        text.resize(width);
    text = std::string(lnk::trimBlanks(text));
    if (text.empty())
        return std::string(width, ' ');

    // Cannot wrap below zero, since the cut left at most width characters. "abc" centred in 8 has
    // d = 5: two fills before, three after.
    const std::size_t d = width - text.size();
    switch (code.empty() ? '\0' : std::toupper(static_cast<unsigned char>(code.front()))) {
    case 'E': return text + std::string(d, fill);
    case 'C': return std::string(d / 2, fill) + text + std::string(d - d / 2, fill);
    case 'D': return std::string(d, fill) + text;
    default: return text;
    }
}

} // namespace ui
