/*
 * Checks PALINHA, which cuts a text to a width, trims it and pads it on the left, the right or
 * both sides. Both tests feed a table of cases to one loop; the second gives arguments that are
 * absent or of the wrong kind, which take defaults instead of failing.
 */
#include "ui/f_alinha.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

namespace {

using ui::Value;

struct Case {
    std::string_view name;
    // Empty braces stand for an argument not given, which is not the same as an empty text.
    Value text, width, code, fill;
    std::string expected;
};

void expectAll(std::span<const Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::PALINHA(c.text, c.width, c.code, c.fill), c.expected);
    }
}

TEST(PALINHA, AlignsCutsAndFills)
{
    // The order matters in the third case: "  ABC" is cut to "  AB", trimmed to "AB" and padded to
    // "AB  ", where trimming first would keep the C. A text with nothing left after the trim gives
    // blanks, whatever the fill.
    const Case cases[] = {
        {"centred, even fill", "ABC", 7, "C", "*", "**ABC**"},
        {"centred, the odd fill on the right", "ABC", 6, "C", "*", "*ABC**"},
        {"cut before the trim", "  ABC", 4, "E", {}, "AB  "},
        {"left", "ABC", 6, "E", "-", "ABC---"},
        {"right", "ABC", 6, "D", "-", "---ABC"},
        {"a code in small letters", "ABC", 7, "c", "*", "**ABC**"},
        {"only the code's first letter counts", "ABC", 5, "Direita", "*", "**ABC"},
        {"another code: the trimmed text without fill", "  ABC  ", 9, "X", "*", "ABC"},
        {"an empty code is another code", " ABC", 9, "", "*", "ABC"},
        {"an empty text", "", 5, "C", "*", "     "},
        {"an all-blank text", "    ", 3, "D", "*", "   "},
        {"width 0", "ABC", 0, "E", "*", ""},
        {"the fill is the first character", "AB", 4, "D", "xyz", "xxAB"},
        {"an empty fill counts as a blank", "AB", 4, "D", "", "  AB"},
        {"a blank fill counts as a blank", "AB", 4, "D", "   ", "  AB"},
        {"a Windows-1252 letter is one character", "\xC1", 3, "C", "*", "*\xC1*"},
    };
    expectAll(cases);
}

TEST(PALINHA, ArgumentsOfTheWrongKindTakeTheirDefaults)
{
    // In the first case the untrimmed length 5 becomes the width, and the trimmed "ABC" leaves two
    // places to fill.
    const Case cases[] = {
        {"no width: the text's length, so the trim leaves room", "  ABC", {}, "D", "*", "**ABC"},
        {"a width that is a text", "  ABC", "9", "D", "*", "**ABC"},
        {"no code: left", "ABC", 5, {}, "*", "ABC**"},
        {"a code that is a number: left", "ABC", 5, 3, "*", "ABC**"},
        {"no fill: a blank", "ABC", 5, "D", {}, "  ABC"},
        {"a fill that is a number: a blank", "ABC", 5, "D", 7, "  ABC"},
        {"a text that is a number: empty", 123, 3, "E", "*", "   "},
        {"a fraction of a width is dropped", "ABC", 5.9, "D", "*", "**ABC"},
        {"a negative width gives nothing", "ABC", -2, "E", "*", ""},
        {"only the text", "  ABC ", {}, {}, {}, "ABC   "},
    };
    expectAll(cases);
    // 1e30 fits no integer type, so the width has to be bounded before it can serve as a length.
    EXPECT_EQ(ui::PALINHA("AB", 1e30, "E").size(), std::size_t(ui::kWidestAlignment))
        << "a huge width is bounded";
}

} // namespace
