/*
 * Checks that SYSREFRESH delivers both a queued call and a zero-length timer before it returns,
 * and that two beeps raise a running count by two.
 */
#include "platform/kit/app.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(App, SysrefreshRunsWaitingMessages)
{
    int ran = 0;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { ++ran; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    kit::SYSREFRESH();
    EXPECT_EQ(ran, 2);
}

TEST(App, BeepsAreCounted)
{
    // The starting count is unknown here, so only the difference is compared.
    const auto before = kit::beepCount();
    kit::beep();
    kit::beep();
    EXPECT_EQ(kit::beepCount(), before + 2);
}

} // namespace
