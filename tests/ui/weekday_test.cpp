/*
 * Checks the Portuguese weekday names looked up from a Qt date, a table date or a weekday number.
 * Input that is no real day has to give an empty string, so callers get a blank and not an error.
 */
#include "ui/weekday.h"

#include <gtest/gtest.h>

namespace {

TEST(WeekdayTest, NamesEveryDayOfAWeekAndNothingForAnEmptyDate)
{
    struct Case {
        std::string_view name;
        QDate date;
        std::string expected;
    };
    // 18 to 24 September 2004 covers one whole week. QDate turns 30 February into an invalid date,
    // so that row must end like the empty one.
    const Case cases[] = {
        {"Sunday", QDate(2004, 9, 19), "Domingo"},
        {"Monday", QDate(2004, 9, 20), "Segunda"},
        {"Tuesday", QDate(2004, 9, 21), "Terça"},
        {"Wednesday", QDate(2004, 9, 22), "Quarta"},
        {"Thursday", QDate(2004, 9, 23), "Quinta"},
        {"Friday", QDate(2004, 9, 24), "Sexta"},
        {"Saturday", QDate(2004, 9, 18), "Sábado"},
        {"leap day 2000, a Tuesday", QDate(2000, 2, 29), "Terça"},
        {"first day of 1930, a Wednesday", QDate(1930, 1, 1), "Quarta"},
        {"last day of 2029, a Monday", QDate(2029, 12, 31), "Segunda"},
        {"empty date", QDate(), ""},
        {"invalid date", QDate(2004, 2, 30), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::PSEMA(c.date), c.expected);
    }
}

TEST(WeekdayTest, TableDatesGiveTheSameNames)
{
    struct Case {
        std::string_view name;
        dbf::Date date;
        std::string expected;
    };
    // Unlike QDate, the table date is handed month 13 as it is, and the lookup still has to give
    // nothing.
    const Case cases[] = {
        {"Saturday", {2004, 9, 18}, "Sábado"},
        {"Sunday", {2004, 9, 19}, "Domingo"},
        {"empty date", {}, ""},
        {"not a calendar date", {2004, 13, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::PSEMA(c.date), c.expected);
    }
}

TEST(WeekdayTest, WeekdayNumbersOutsideOneToSevenGiveNothing)
{
    struct Case {
        int number;
        std::string expected;
    };
    // Sunday is 1 and Saturday 7, whereas Qt's dayOfWeek() starts with Monday as 1. The values 0
    // and 8 lie just outside both ends.
    const Case cases[] = {
        {0, ""}, {1, "Domingo"}, {7, "Sábado"}, {8, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ui::weekdayName(c.number), c.expected);
    }
}

} // namespace
