/*
 * Holds the kit's settings in one object that the plain functions read and write. Only the insert
 * mode announces a change, through settingsNotifier; the other settings have to be read again to
 * see a new value.
 */
#include "platform/kit/settings.h"

namespace kit {
namespace {

struct Settings {
    bool confirm = false;
    std::string dateFormat = "mm/dd/yy";
    int epoch = 1900;
    bool insertMode = true;
};

Settings& state()
{
    // Built on first use, so the defaults are in place however early a caller asks.
    static Settings settings;
    return settings;
}

} // namespace

bool confirm()
{
    return state().confirm;
}
void setConfirm(bool on)
{
    state().confirm = on;
}

const std::string& dateFormat()
{
    return state().dateFormat;
}
void setDateFormat(const std::string& format)
{
    state().dateFormat = format;
}

bool century()
{
    const std::string& format = state().dateFormat;
    std::string lower;
    for (char c : format)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("yyyy") != std::string::npos;
}

int epoch()
{
    return state().epoch;
}
void setEpoch(int year)
{
    state().epoch = year;
}

int yearFromTwoDigits(int twoDigits)
{
    const int base = state().epoch;
    const int century = base - base % 100;
    // With epoch 1950, 50 gives 1950, while 49 gives 1949 and moves to 2049.
    int year = century + twoDigits % 100;
    if (year < base)
        year += 100;
    return year;
}

bool insertMode()
{
    return state().insertMode;
}

void setInsertMode(bool on)
{
    // Setting the present value sends no signal, so a slot may set it again without a loop.
    if (state().insertMode == on)
        return;
    state().insertMode = on;
    emit settingsNotifier().insertModeChanged(on);
}

void toggleInsertMode()
{
    setInsertMode(!state().insertMode);
}

SettingsNotifier& settingsNotifier()
{
    static SettingsNotifier notifier;
    return notifier;
}

} // namespace kit
