/*
 * Turns a date into its Portuguese weekday name; both forms of PSEMA end in weekdayName, the table
 * date by way of QDate.
 */
#include "ui/weekday.h"

#include <array>
#include <string_view>

namespace ui {

std::string weekdayName(int weekdayNumber)
{
    static constexpr std::array<std::string_view, 7> kNames = {
        "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado",
    };
    if (weekdayNumber < 1 || weekdayNumber > 7) {
        return {};
    }
    return std::string(kNames[std::size_t(weekdayNumber - 1)]);
}

// A Sunday, 7 in Qt, becomes 7 % 7 + 1 = 1; a Saturday, 6, becomes 7.
std::string PSEMA(const QDate& date)
{
    if (!date.isValid()) {
        return {};
    }
    // Qt counts Monday = 1 .. Sunday = 7; the system counts Sunday = 1.
    return weekdayName(date.dayOfWeek() % 7 + 1);
}

std::string PSEMA(const dbf::Date& date)
{
    if (date.empty()) {
        return {};
    }
    return PSEMA(QDate(date.year, date.month, date.day));
}

} // namespace ui
