#include "link/pause.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class PauseTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        lnk::setPauseLengthForTests(lnk::kPauseLength);
        lnk::setPauseObserverForTests({});
    }
};

// The one test that takes the real 4 seconds.
TEST_F(PauseTest, LastsFourSecondsAndHandlesNoInputMeanwhile)
{
    ASSERT_EQ(lnk::pauseLength(), std::chrono::milliseconds(4000));

    QWidget window;
    window.setObjectName("pause_window");
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("pause_edit");
    auto* button = new QPushButton("Cancelar", &window);
    button->setObjectName("pause_button");
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    QApplication::processEvents();

    Clock::time_point keyHandled{};
    Clock::time_point clickHandled{};
    Clock::time_point timerFired{};
    QObject::connect(edit, &QLineEdit::textChanged, [&] { keyHandled = Clock::now(); });
    QObject::connect(button, &QPushButton::clicked, [&] { clickHandled = Clock::now(); });
    QTimer::singleShot(10, [&] { timerFired = Clock::now(); });

    std::mutex mutex;
    std::condition_variable started;
    bool pausing = false;
    Clock::time_point pauseStart{};
    lnk::setPauseObserverForTests([&] {
        std::lock_guard lock(mutex);
        pausing = true;
        pauseStart = Clock::now();
        started.notify_one();
    });

    // The operator's key and click, arriving while the pause runs. They are
    // posted into the application's queue from another thread, as Qt's X
    // connection thread queues real input: nothing can inject X input here
    // without a tool the build does not install.
    Clock::time_point posted{};
    std::thread input([&] {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return pausing; });
        lock.unlock();
        QCoreApplication::postEvent(
            edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(
            edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
        const QPointF centre(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(centre);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                            global, Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        posted = Clock::now();
    });

    lnk::blockingPause();
    const Clock::time_point pauseEnd = Clock::now();
    input.join();

    EXPECT_GE(pauseEnd - pauseStart, std::chrono::milliseconds(4000));
    ASSERT_LT(posted, pauseEnd) << "the input arrived only after the pause";
    // Nothing ran while the thread was paused: not the timer due after 10 ms,
    // not the key, not the click.
    EXPECT_EQ(timerFired, Clock::time_point{});
    EXPECT_EQ(keyHandled, Clock::time_point{});
    EXPECT_EQ(clickHandled, Clock::time_point{});
    EXPECT_TRUE(edit->text().isEmpty());

    // Afterwards the queued input is handled, in order, none of it lost.
    QTRY_VERIFY_WITH_TIMEOUT(edit->text() == "a" && clickHandled != Clock::time_point{}, 5000);
    EXPECT_GE(keyHandled, pauseEnd);
    EXPECT_GE(clickHandled, pauseEnd);
    EXPECT_GE(timerFired, pauseEnd);
}

TEST_F(PauseTest, TestLengthAppliesToEveryPauseAndEachIsObserved)
{
    lnk::setPauseLengthForTests(std::chrono::milliseconds(50));
    ASSERT_EQ(lnk::pauseLength(), std::chrono::milliseconds(50));
    int pauses = 0;
    lnk::setPauseObserverForTests([&] { ++pauses; });

    for (int i = 1; i <= 3; ++i) {
        const auto start = Clock::now();
        lnk::blockingPause();
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
        EXPECT_EQ(pauses, i);
    }
}

} // namespace
