#pragma once

#include "platform/dbf/field.h"

#include <QDate>

#include <string>

// Portuguese weekday names, as the status bar shows the date of the start.
namespace ui {

// The weekday name of a date (UTF-8): "Domingo" for a Sunday through
// "Sábado" for a Saturday; "" for an empty (null or invalid) date.
[[nodiscard]] std::string PSEMA(const QDate& date);
// The same for a date as a table's D field holds it (all zero: empty).
[[nodiscard]] std::string PSEMA(const dbf::Date& date);

// The same by the weekday number the system counts in: 1 = Sunday to
// 7 = Saturday; any other number (0 for an empty date) gives "".
[[nodiscard]] std::string weekdayName(int weekdayNumber);

} // namespace ui
