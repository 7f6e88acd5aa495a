#pragma once

#include <QObject>

#include <string>

// Program-wide settings the kit keeps for the whole run, set once at start-up
// and read by the entry fields: confirm (a field filled by typing beeps and
// keeps the focus), the date format and the epoch (a two-digit year is read
// as a year from epoch to epoch + 99), and the insert mode that every entry
// field shares with the status bar's "Ins" indicator.
namespace kit {

[[nodiscard]] bool confirm();
void setConfirm(bool on);

// A picture such as "dd/mm/yyyy" or "mm/dd/yy": "dd", "mm" and "yy"/"yyyy".
[[nodiscard]] const std::string& dateFormat();
void setDateFormat(const std::string& format);
// True when the date format carries a four-digit year.
[[nodiscard]] bool century();

[[nodiscard]] int epoch();
void setEpoch(int year);
// The four-digit year of a two-digit one under the epoch: 30 -> 1930 and
// 29 -> 2029 for epoch 1930.
[[nodiscard]] int yearFromTwoDigits(int twoDigits);

// True: typing inserts; false: typing overwrites.
[[nodiscard]] bool insertMode();
void setInsertMode(bool on);
void toggleInsertMode();

// Tells the widgets that show a setting when it changes.
class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void insertModeChanged(bool on);
};
[[nodiscard]] SettingsNotifier& settingsNotifier();

} // namespace kit
