/*
 * Checks the kit's global settings for the epoch, the date format and the insert mode. They are
 * shared by the whole process, so each test saves the value it changes and puts it back at the
 * end.
 */
#include "platform/kit/settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Settings, TwoDigitYearsFallInTheEpochCentury)
{
    const int saved = kit::epoch();
    kit::setEpoch(1930);
    struct Case {
        int twoDigits, year;
    };
    // Epoch 1930 opens a window of a hundred years, 1930 to 2029: 30 is its first year, and 29 its
    // last.
    for (const Case c :
         {Case{30, 1930}, Case{29, 2029}, Case{0, 2000}, Case{99, 1999}, Case{4, 2004}}) {
        SCOPED_TRACE(c.twoDigits);
        EXPECT_EQ(kit::yearFromTwoDigits(c.twoDigits), c.year);
    }
    kit::setEpoch(saved);
}

TEST(Settings, CenturyFollowsTheDateFormat)
{
    const std::string saved = kit::dateFormat();
    kit::setDateFormat("dd/mm/yyyy");
    EXPECT_TRUE(kit::century());
    kit::setDateFormat("dd/mm/yy");
    EXPECT_FALSE(kit::century());
    kit::setDateFormat(saved);
}

TEST(Settings, InsertModeChangesAreAnnouncedOnce)
{
    const bool saved = kit::insertMode();
    kit::setInsertMode(true);
    // Attached after the mode is set to true, so that first call is not counted.
    QSignalSpy spy(&kit::settingsNotifier(), &kit::SettingsNotifier::insertModeChanged);
    kit::setInsertMode(true);
    EXPECT_EQ(spy.count(), 0);
    kit::toggleInsertMode();
    EXPECT_FALSE(kit::insertMode());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    kit::setInsertMode(saved);
}

} // namespace
