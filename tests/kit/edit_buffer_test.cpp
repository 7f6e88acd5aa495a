/*
 * Drives an edit buffer through tables of key scripts and checks the shown text, the cursor, the
 * flags and the typed value read back. A buffer is built from a picture, a value and date rules;
 * tests that play keys then call start() before the first key, while layout and range tests use
 * the freshly built buffer. The play() helper turns one script character into one buffer call, so
 * a whole entry fits in a table row. Text and value are compared separately because they can
 * differ, as with a number still left-aligned while typed. Date parsing and picture splitting get
 * their own tables, and a pseudo-random walk over many pictures ends the set.
 */
#include "platform/kit/edit_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using kit::EditBuffer;
using kit::GetValue;

// The second member is the first year of the hundred-year window for two-digit years: under 1930,
// "30" reads as 1930 and "29" as 2029. The tables below depend on that boundary.
const kit::DateRules kDayMonthYear{"dd/mm/yyyy", 1930};

// Keys as a compact script: printable characters are typed; '<' Left,
// '>' Right, '^' Home, '$' End, '~' Backspace, '#' Delete, '|' toggles
// insert mode (overwrite at the start); in a number '.' and ',' go to the
// decimal point, as the entry field does. Write '\\' before one of them to
// type it.
void play(EditBuffer& buffer, std::string_view keys, bool insert = false)
{
    // The index is needed because an escape consumes two characters in one round.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char k = keys[i];
        // A backslash at the very end has nothing to escape, so it falls through and is typed as
        // itself.
        if (k == '\\' && i + 1 < keys.size()) {
            buffer.put(keys[++i], insert);
            continue;
        }
        // This must come before the switch, whose default would type the character. It applies to
        // numbers alone: in text such as "10.0.0.abc" the dots have to reach put().
        if (buffer.type() == kit::ValueType::Number && (k == '.' || k == ',')) {
            buffer.toDecimalPoint();
            continue;
        }
        switch (k) {
        case '<': buffer.left(); break;
        case '>': buffer.right(); break;
        case '^': buffer.home(); break;
        case '$': buffer.end(); break;
        case '~': buffer.backspace(); break;
        case '#': buffer.deleteChar(); break;
        // The flag is this function's own copy, so a toggle lasts until the script ends and the
        // next play() starts from its argument again.
        case '|': insert = !insert; break;
        default: buffer.put(k, insert); break;
        }
    }
}

std::string textOf(const GetValue& v)
{
    // std::get throws if the value holds another type, so a wrong type fails the test instead of
    // comparing equal by accident.
    return std::get<std::string>(v);
}

TEST(EditBuffer, ShowsEachValueUnderItsPicture)
{
    struct Case {
        std::string_view name;
        std::string picture;
        GetValue value;
        std::string shown;
    };
    // The number rows cover padding on the left ("8" under "99" gives " 8"), overflow (asterisks
    // across the width) and a separator that appears once there are digits before it: 12 gives "
    // 12", 1234 gives "1,234". Short text is padded on the right instead.
    const std::vector<Case> cases = {
        {"one digit number", "9", 0.0, "0"},
        {"two digit number right-aligned", "99", 8.0, " 8"},
        {"six digit number", "999999", 6000.0, "  6000"},
        {"number that does not fit", "99", 123.0, "**"},
        {"number with decimals", "999.99", 12.5, " 12.50"},
        {"number with separators", "9,999", 12.0, "   12"},
        {"number with separators, wide value", "9,999", 1234.0, "1,234"},
        {"negative number", "999", -5.0, " -5"},
        {"text under one place", "!", std::string("f"), "F"},
        {"text digit", "9", std::string("1"), "1"},
        {"text without template", "@K", std::string("  abc  "), "  abc  "},
        {"text upper-cased by function", "@!K", std::string("10.0.0.a       "), "10.0.0.A       "},
        {"time text", "99:99:99", std::string("14:30:59"), "14:30:59"},
        {"short text padded to template", "XXXX", std::string("ab"), "ab  "},
        {"date", "99/99/9999", dbf::Date{2007, 12, 25}, "25/12/2007"},
        {"empty date shows the mask's separators", "99/99/9999", dbf::Date{}, "  /  /    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer(c.picture, c.value, kDayMonthYear);
        EXPECT_EQ(buffer.text(), c.shown);
        // Laying out a value is not an edit, even where the shown text differs from it, as with
        // "f" shown as "F" or 123 shown as "**".
        EXPECT_FALSE(buffer.changed());
    }
}

TEST(EditBuffer, TypingGivesTheValueOfItsType)
{
    struct Case {
        std::string_view name;
        std::string picture;
        GetValue start;
        std::string keys;
        bool insert;
        GetValue expected;
        std::string shown;
    };
    // Much depends on what the first key clears. In "99" holding 17, typing 8 gives "8 " and not
    // "87", but after a cursor move "^3" turns " 12" into "312". In a date it is the year group
    // that clears: "251207" over 21/12/2026 reaches the year's first place with 0, wipes 2026 and
    // leaves "07  ", read as 2007. Seven Rights instead land on the last year digit, so 5 gives
    // 2025.
    const std::vector<Case> cases = {
        {"digit replaces a number", "9", 0.0, "5", false, 5.0, "5"},
        {"letter refused by digit place", "9", 3.0, "a", false, 3.0, "3"},
        {"two digits", "99", 0.0, "42", false, 42.0, "42"},
        {"one digit of two, right-aligned when read", "99", 17.0, "8", false, 8.0, "8 "},
        {"six digits", "999999", 6000.0, "12000", false, 12000.0, "12000 "},
        {"number cleared by the first digit in insert mode too", "999", 12.0, "7", true, 7.0,
         "7  "},
        {"cursor move keeps the number", "999", 12.0, "^3", false, 312.0, "312"},
        {"decimal point moves to the decimals", "999.99", 0.0, "12.5", false, 12.5, " 12.50"},
        {"comma as decimal point", "999.99", 0.0, "3,25", false, 3.25, "  3.25"},
        {"one letter upper-cased", "!", std::string("F"), "x", false, std::string("X"), "X"},
        {"accent left as typed by the buffer", "!", std::string("F"), "\xFC", false,
         std::string("\xFC"), "\xFC"},
        {"digit text refuses a letter", "9", std::string("1"), "z", false, std::string("1"), "1"},
        {"digit text takes a digit", "9", std::string("1"), "3", false, std::string("3"), "3"},
        {"K clears on first character", "@K", std::string("old page    "), "new", false,
         std::string("new         "), "new         "},
        {"K clears in insert mode too", "@K", std::string("old page    "), "ab", true,
         std::string("ab          "), "ab          "},
        {"K not cleared after a cursor move", "@K", std::string("old page    "), ">n", false,
         std::string("ond page    "), "ond page    "},
        {"@!K upper-cases the address", "@!K", std::string("192.168.0.1    "), "10.0.0.abc", false,
         std::string("10.0.0.ABC     "), "10.0.0.ABC     "},
        {"@K leaves case", "@K", std::string("    "),
         "\xE9"
         "a",
         false,
         std::string("\xE9"
                     "a  "),
         "\xE9"
         "a  "},
        {"time keeps its colons", "99:99:99", std::string("00:00:00"), "143059", false,
         std::string("14:30:59"), "14:30:59"},
        {"time refuses a colon at a digit place", "99:99:99", std::string("00:00:00"), "14:30:59",
         false, std::string("14:30:59"), "14:30:59"},
        {"time text longer than template keeps its tail", "99:99", std::string("10:20:30"), "1145",
         false, std::string("11:45:30"), "11:45"},
        {"date with four-digit year", "99/99/9999", dbf::Date{}, "25122007", false,
         dbf::Date{2007, 12, 25}, "25/12/2007"},
        {"two-digit year 07 is 2007", "99/99/9999", dbf::Date{}, "251207", false,
         dbf::Date{2007, 12, 25}, "25/12/07  "},
        {"two-digit year 29 is 2029", "99/99/9999", dbf::Date{}, "010129", false,
         dbf::Date{2029, 1, 1}, "01/01/29  "},
        {"two-digit year 30 is 1930", "99/99/9999", dbf::Date{}, "010130", false,
         dbf::Date{1930, 1, 1}, "01/01/30  "},
        {"slashes typed are refused, digits land", "99/99/9999", dbf::Date{}, "25/12/07", false,
         dbf::Date{2007, 12, 25}, "25/12/07  "},
        {"date overwritten keeps the old year", "99/99/9999", dbf::Date{2026, 12, 21}, "0101",
         false, dbf::Date{2026, 1, 1}, "01/01/2026"},
        {"two-digit year typed over a year", "99/99/9999", dbf::Date{2026, 12, 21}, "251207", false,
         dbf::Date{2007, 12, 25}, "25/12/07  "},
        {"four-digit year typed over a year", "99/99/9999", dbf::Date{2026, 12, 21}, "25121999",
         false, dbf::Date{1999, 12, 25}, "25/12/1999"},
        {"two-digit year inserted over a year", "99/99/9999", dbf::Date{2026, 12, 21}, "|251230",
         false, dbf::Date{1930, 12, 25}, "25/12/30  "},
        {"a digit typed inside the year keeps the rest", "99/99/9999", dbf::Date{2026, 12, 21},
         ">>>>>>>5", false, dbf::Date{2025, 12, 21}, "21/12/2025"},
        {"date emptied with Delete", "99/99/9999", dbf::Date{2026, 12, 21}, "##>>##>>####", false,
         dbf::Date{}, "  /  /    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer(c.picture, c.start, kDayMonthYear);
        // Started with the same value it was built with, so the first character counts as the
        // first of an entry, which the clearing rows need.
        buffer.start(c.start);
        play(buffer, c.keys, c.insert);
        EXPECT_EQ(buffer.text(), c.shown);
        // Checked apart from the value, because value() falls back to the loaded date when the
        // typed one is bad; the flag tells that case from a successful read.
        EXPECT_FALSE(buffer.badDate());
        EXPECT_EQ(buffer.value(), c.expected);
    }
}

TEST(EditBuffer, RejectedAndFull)
{
    struct Case {
        std::string_view name;
        std::string picture;
        GetValue start;
        std::string keys; // typed before the last character
        char last;
        bool rejected;
        bool full;
    };
    // Rejected and full are separate answers. A digit past the end of "12" under "99" is not
    // rejected but still reports full, while a character for an empty text is rejected and not
    // full. In the date row seven digits take places 0, 1, 3, 4, 6, 7 and 8, so the eighth lands
    // on 9, the last place, and fills the field.
    const std::vector<Case> cases = {
        {"digit into one-digit number fills it", "9", 0.0, "", '4', false, true},
        {"letter into one-digit number", "9", 0.0, "", 'a', true, false},
        {"blank into digit place", "9", 0.0, "", ' ', true, false},
        {"first of two digits", "99", 0.0, "", '1', false, false},
        {"second of two digits", "99", 0.0, "1", '2', false, true},
        {"past the end of a full field", "99", 0.0, "12", '3', false, true},
        {"one letter", "!", std::string(" "), "", 'q', false, true},
        {"last place of a date", "99/99/9999", dbf::Date{}, "2512200", '7', false, true},
        {"slash at a date digit", "99/99/9999", dbf::Date{}, "25", '/', true, false},
        {"control code", "@K", std::string("   "), "", '\x01', true, false},
        {"empty text has no place", "@K", std::string(), "", 'a', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer(c.picture, c.start, kDayMonthYear);
        buffer.start(c.start);
        play(buffer, c.keys);
        // Sent straight to put(), so the flags read next belong to this character and it is not
        // taken for a script key.
        buffer.put(c.last, false);
        EXPECT_EQ(buffer.rejected(), c.rejected);
        EXPECT_EQ(buffer.full(), c.full);
    }
}

TEST(EditBuffer, CursorKeysStepOverLiterals)
{
    struct Case {
        std::string_view name;
        std::string keys;
        int pos;
    };
    // Each case works on a copy of this buffer, so cursor moves and typed digits do not leak into
    // the next case.
    EditBuffer proto("99/99/9999", dbf::Date{2026, 12, 21}, kDayMonthYear);
    // Under this picture the digit places are 0, 1, 3, 4 and 6 to 9, the slashes sit at 2 and 5,
    // and 10 is one past the end. Two Rights from 0 therefore go to 1 and then 3.
    const std::vector<Case> cases = {
        {"starts on the first place", "", 0},
        {"right twice jumps the slash", ">>", 3},
        {"left back over the slash", ">><", 1},
        {"typing two digits jumps the slash", "12", 3},
        {"end goes past the last digit", "$", 10},
        {"home", ">>>>^", 0},
        {"left at the start stays", "<", 0},
        {"full date leaves the cursor past the end", "21122026", 10},
        {"backspace from past the end takes the last place", "$~", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer = proto;
        buffer.start(dbf::Date{2026, 12, 21});
        play(buffer, c.keys);
        EXPECT_EQ(buffer.pos(), c.pos);
    }
}

TEST(EditBuffer, InsertAndDeleteMoveOnlyTheirGroup)
{
    struct Case {
        std::string_view name;
        std::string picture;
        std::string start;
        std::string keys;
        std::string shown;
    };
    // A group is a run of places between literals. Inserting 9 into "12:34:56" makes the first
    // group "91" and drops the 2; deleting there gives "2 ", with the blank filling the group's
    // end and the colon staying put.
    const std::vector<Case> cases = {
        {"insert pushes the rest right, the last drops", "XXXX", "abcd", "|x", "xabc"},
        {"insert stops at a literal", "99:99:99", "12:34:56", "|9", "91:34:56"},
        {"delete pulls the group left", "XXXX", "abcd", "#", "bcd "},
        {"delete stops at a literal", "99:99:99", "12:34:56", "#", "2 :34:56"},
        {"backspace deletes the place before", "XXXX", "abcd", ">>~", "acd "},
        {"backspace at the start does nothing", "XXXX", "abcd", "~", "abcd"},
        {"overwrite", "XXXX", "abcd", ">z", "azcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer(c.picture, c.start, kDayMonthYear);
        buffer.start(c.start);
        // Starts in overwrite mode, so the insert rows open their script with '|'.
        play(buffer, c.keys);
        EXPECT_EQ(buffer.text(), c.shown);
    }
}

TEST(EditBuffer, DeleteRangeRemovesTheSelection)
{
    EditBuffer buffer("XXXXXX", std::string("abcdef"), kDayMonthYear);
    // The end is exclusive: places 1, 2 and 3 ("bcd") go, "ef" closes up, blanks fill the end and
    // the cursor lands on the start of the range.
    buffer.deleteRange(1, 4);
    EXPECT_EQ(buffer.text(), "aef   ");
    EXPECT_EQ(buffer.pos(), 1);

    EditBuffer time("99:99:99", std::string("12:34:56"), kDayMonthYear);
    time.deleteRange(1, 4); // "2:3" across the first colon
    // The colon inside the range survives. The first group loses its 2 and becomes "1 "; the
    // second loses its 3, so the 4 moves to its front, giving "4 ".
    EXPECT_EQ(time.text(), "1 :4 :56");
}

TEST(EditBuffer, BadDates)
{
    struct Case {
        std::string_view name;
        std::string keys;
        bool bad;
    };
    // A blank date is acceptable but a partly filled one is not. In "01012>7" the 2 goes to place
    // 6, Right skips 7 and the 7 goes to 8, leaving a gap between digits, which is bad. In
    // "0101>5" the blank comes before the single digit, and that is accepted.
    const std::vector<Case> cases = {
        {"day 31 of February", "31022007", true},
        {"29 February of a leap year", "29022008", false},
        {"29 February of a common year", "29022007", true},
        {"month 13", "01132007", true},
        {"day only", "25", true},
        {"nothing typed", "", false},
        {"year with a blank inside", "01012>7", true},
        {"year after leading blanks", "0101>5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer("99/99/9999", dbf::Date{}, kDayMonthYear);
        buffer.start(dbf::Date{});
        play(buffer, c.keys);
        EXPECT_EQ(buffer.badDate(), c.bad);
        if (c.bad) {
            EXPECT_EQ(buffer.value(), GetValue(dbf::Date{})); // the loaded value stays
        }
    }
}

TEST(EditBuffer, UnchangedValueIsGivenBackAsLoaded)
{
    // A number too wide for its picture shows asterisks; leaving it untouched
    // must not turn it into 0.
    EditBuffer wide("99", 123.0, kDayMonthYear);
    wide.start(123.0);
    // Moving the cursor is not an edit, so the value must still come back as loaded.
    wide.toDecimalPoint();
    EXPECT_EQ(std::get<double>(wide.value()), 123.0);
    EXPECT_EQ(wide.text(), "**");

    // "!" shows a capital, but the variable keeps its own letter until typed.
    EditBuffer letter("!", std::string("f"), kDayMonthYear);
    EXPECT_EQ(textOf(letter.value()), "f");
}

TEST(DateText, FormatsAndEpochs)
{
    struct Case {
        std::string_view name;
        kit::DateRules rules;
        std::string text;
        // Two kinds of "no date" are kept apart: nullopt means the text cannot be read, an empty
        // Date means the field was left blank.
        std::optional<dbf::Date> date;
    };
    // Text must have the length of its format, so a short year is padded: "01/01/29  " is read,
    // while "01/01/20" under a four-digit format is refused, not taken as 2020.
    const std::vector<Case> cases = {
        {"two-digit format under 1930, 99", {"dd/mm/yy", 1930}, "01/01/99", dbf::Date{1999, 1, 1}},
        {"two-digit format under 1930, 00", {"dd/mm/yy", 1930}, "01/01/00", dbf::Date{2000, 1, 1}},
        {"epoch 1900 reads 29 as 1929", {"dd/mm/yyyy", 1900}, "01/01/29  ", dbf::Date{1929, 1, 1}},
        {"month first", {"mm/dd/yyyy", 1930}, "12/25/2007", dbf::Date{2007, 12, 25}},
        {"year 0 is no date", {"dd/mm/yyyy", 1930}, "01/01/0000", std::nullopt},
        {"blank date", {"dd/mm/yyyy", 1930}, "  /  /    ", dbf::Date{}},
        {"wrong length", {"dd/mm/yyyy", 1930}, "01/01/20", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::textToDate(c.text, c.rules), c.date);
    }
    EXPECT_EQ(kit::dateToText(dbf::Date{2004, 9, 18}, "dd/mm/yyyy"), "18/09/2004");
    EXPECT_EQ(kit::dateToText(dbf::Date{2004, 9, 18}, "mm/dd/yy"), "09/18/04");
    EXPECT_EQ(kit::dateMask("dd/mm/yyyy"), "99/99/9999");
}

TEST(Picture, FunctionsAndTemplate)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::string functions;
        std::string mask;
    };
    // Functions follow '@' and run up to the first blank; what comes after it is the template.
    // Without '@' the whole text is template, so "!" alone is a mask, not a function. Function
    // letters are stored in upper case.
    const std::vector<Case> cases = {
        {"template only", "99/99/9999", "", "99/99/9999"},
        {"bang template", "!", "", "!"},
        {"functions only", "@!K", "!K", ""},
        {"lower-case function", "@k", "K", ""},
        {"functions and template", "@! 999", "!", "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::Picture picture(c.text);
        EXPECT_EQ(picture.functions(), c.functions);
        EXPECT_EQ(picture.mask(), c.mask);
    }
}

// A seeded random walk of keys over every picture the screens use: the
// layout never changes under the keys, the cursor stays on a place or just
// past the end, and the value read back lays out the same way every time.
TEST(EditBuffer, RandomKeysKeepTheLayout)
{
    struct Case {
        std::string_view name;
        std::string picture;
        GetValue start;
    };
    const std::vector<Case> cases = {
        {"digit", "9", 3.0},
        {"two digits", "99", 12.0},
        {"six digits", "999999", 6000.0},
        {"decimals", "999.99", 1.5},
        {"letter", "!", std::string("F")},
        {"address", "@!K", std::string("192.168.0.1    ")},
        {"page", "@K", std::string("            ")},
        {"date", "99/99/9999", dbf::Date{2026, 12, 21}},
        {"time", "99:99:99", std::string("14:30:59")},
    };
    // Holds neither '|' nor a backslash: each step plays a single character, so a toggle would be
    // lost at once and an escape would have nothing to escape. Insert mode is drawn separately.
    const std::string keys = "0123456789aZ\xE9 ./,:-<>^$~#";
    // Fixed, so a failure can be repeated. The state runs on from case to case, so adding or
    // reordering cases changes the walks of those after them.
    std::uint32_t seed = 20261221;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly; the lowest simply alternates, which
        // would make the draw modulo 2 below useless.
        return seed >> 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer(c.picture, c.start, kDayMonthYear);
        buffer.start(c.start);
        const std::string layout = buffer.text();
        for (int step = 0; step < 2000; ++step) {
            const char key = keys[next() % keys.size()];
            const bool insert = next() % 2 == 0;
            // About one step in fifty deletes a range instead. Its bounds run from 0 to 11, so
            // they can be reversed or lie past the end of the shorter pictures.
            if (next() % 50 == 0)
                buffer.deleteRange(int(next() % 12), int(next() % 12));
            else
                play(buffer, std::string(1, key), insert);
            // Asserted first, and fatally, because the loop below indexes both texts up to this
            // size.
            ASSERT_EQ(buffer.size(), int(layout.size()));
            ASSERT_GE(buffer.pos(), 0);
            ASSERT_LE(buffer.pos(), buffer.size());
            for (int i = 0; i < buffer.size(); ++i) {
                // A number's separators come and go with its digits.
                if (!buffer.isEditable(i) && buffer.type() != kit::ValueType::Number) {
                    ASSERT_EQ(buffer.text()[std::size_t(i)], layout[std::size_t(i)]);
                }
            }
            // One past the end is a legal resting place but has no character to test.
            if (buffer.pos() < buffer.size()) {
                ASSERT_TRUE(buffer.isEditable(buffer.pos()));
            }
        }
        const GetValue value = buffer.value();
        // The walk may stop on an impossible date, and then value() would give the loaded one.
        if (!buffer.badDate()) {
            EditBuffer again(c.picture, value, kDayMonthYear);
            EditBuffer twice(c.picture, again.value(), kDayMonthYear);
            // Compared with a second reload, not with the walked buffer, whose text may still be
            // as typed: "8 " under "99" reloads as " 8".
            EXPECT_EQ(again.text(), twice.text());
        }
    }
}

} // namespace
