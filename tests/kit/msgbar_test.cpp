/*
 * Checks the message bar at the foot of a window: its place and colours, the items at its right
 * end, the key indicators and the messages that controls show in it. StatusWindow builds a window
 * with three indicators and two items, and counts clicks on one of them. The lock keys are state
 * of the X server and insert mode is state of the process, so both outlast a window and are put
 * back after use. Changes coming from the server show up with a delay, which is why those checks
 * wait.
 */
#include "platform/kit/msg_bar.h"
#include "platform/kit/settings.h"
#include "platform/kit/window.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Key = kit::TKeyIndicator::Key;

// The order of the add calls is the order on the bar from left to right: Num, Caps, Ins, web,
// date. The web action keeps a pointer to this object, so it must not be moved or copied.
struct StatusWindow {
    StatusWindow()
    {
        kit::WindowOptions options;
        options.bottom = 550;
        options.right = 750;
        options.title = "janela";
        window = std::make_unique<kit::TWindow>(options);
        bar = new kit::TMsgBar(window.get(), "Usuário : Supervisor       Terminal : ");
        bar->addKeyboard();
        kit::MsgItemOptions web;
        web.width = 150;
        web.text = "www.lumora.example";
        web.textColor = kit::kNavy;
        web.action = [this] { ++webClicks; };
        web.objectName = "web_item";
        bar->addItem(web);
        kit::MsgItemOptions date;
        date.width = 155;
        date.text = "Sábado, 18/09/2004";
        date.objectName = "date_item";
        bar->addItem(date);
        window->show();
    }
    ~StatusWindow()
    {
        // The lock state belongs to the process's X server: leave it as found.
        kit::setKeyLock(Key::Num, false);
        kit::setKeyLock(Key::Caps, false);
    }

    std::unique_ptr<kit::TWindow> window;
    kit::TMsgBar* bar = nullptr;
    int webClicks = 0;
};

TEST(MsgBar, AlongTheBottomBlackOnButtonFaceInset)
{
    StatusWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    EXPECT_EQ(w.window->msgBar(), w.bar);
    const QRect bar = w.bar->geometry();
    // The lower edge of the bar, measured in the window's coordinates, has to meet the window's
    // lower edge with no gap.
    EXPECT_EQ(w.bar->mapTo(w.window.get(), QPoint(0, bar.height())).y(), w.window->height());
    EXPECT_EQ(bar.width(), w.window->width());
    EXPECT_EQ(w.bar->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(w.bar->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(w.bar->palette().color(QPalette::Window), kit::sysColor(kit::COLOR_BTNFACE));
    EXPECT_EQ(w.bar->shownText(), QString::fromUtf8("Usuário : Supervisor       Terminal : "));
}

TEST(MsgBar, ItemsStandFromTheRightEndInTheirWidths)
{
    StatusWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    auto* num = w.bar->indicator(Key::Num);
    auto* caps = w.bar->indicator(Key::Caps);
    auto* ins = w.bar->indicator(Key::Ins);
    auto* web = w.bar->findChild<kit::TMsgItem*>("web_item");
    auto* date = w.bar->findChild<kit::TMsgItem*>("date_item");
    ASSERT_TRUE(num && caps && ins && web && date);
    const QFontMetrics metrics(num->font());
    struct Case {
        const char* name;
        QWidget* item;
        int width;
    };
    // An indicator is as wide as its text plus 12 pixels, while the other items take the width
    // they were given. The table is in order from left to right, which the loop relies on.
    const Case cases[] = {
        {"Num", num, metrics.horizontalAdvance("Num") + 12},
        {"Caps", caps, metrics.horizontalAdvance("Caps") + 12},
        {"Ins", ins, metrics.horizontalAdvance("Ins") + 12},
        {"web", web, 150},
        {"date", date, 155},
    };
    int lastRight = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->width(), c.width);
        // right() is the last pixel inside the item: one at x 100 and 150 wide ends at 249, so the
        // next may start at 250. Starting from -1 allows a first item at 0.
        EXPECT_GT(c.item->x(), lastRight);
        lastRight = c.item->geometry().right();
    }
    // The date item closes the bar at its right end.
    EXPECT_GE(date->geometry().right(), w.bar->width() - 6);
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(date->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(date->text(), QString::fromUtf8("Sábado, 18/09/2004"));
}

TEST(MsgBar, ItemClickRunsItsAction)
{
    StatusWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::mouseClick(w.bar->findChild<kit::TMsgItem*>("web_item"), Qt::LeftButton);
    EXPECT_EQ(w.webClicks, 1);
    // Neither a right click on the item nor a click on the item without an action may raise the
    // count.
    QTest::mouseClick(w.bar->findChild<kit::TMsgItem*>("web_item"), Qt::RightButton);
    QTest::mouseClick(w.bar->findChild<kit::TMsgItem*>("date_item"), Qt::LeftButton);
    EXPECT_EQ(w.webClicks, 1);
}

// An indicator shows its state by the colour of its text, black for on and the button shadow
// colour for off, so the tests read it from the palette.
QColor textColour(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

TEST(MsgBar, LockIndicatorsFollowTheXServerAndAClickTogglesTheKey)
{
    StatusWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    const QColor off = kit::sysColor(kit::COLOR_BTNSHADOW);
    const QColor on(0, 0, 0);
    for (Key key : {Key::Num, Key::Caps}) {
        SCOPED_TRACE(int(key));
        auto* indicator = w.bar->indicator(key);
        // Starts from a known state, since the server may have the lock on already.
        kit::setKeyLock(key, false);
        QTRY_COMPARE(textColour(indicator), off);
        EXPECT_FALSE(indicator->isOn());

        // A change made on the X server outside the program shows up.
        kit::setKeyLock(key, true);
        // The indicator learns of the change a little later, so its colour is waited for.
        // keyLockOn is expected to give the new state at once and is checked directly.
        QTRY_COMPARE(textColour(indicator), on);
        EXPECT_TRUE(kit::keyLockOn(key));

        // A click toggles the key on the server itself.
        QTest::mouseClick(indicator, Qt::LeftButton);
        EXPECT_FALSE(kit::keyLockOn(key));
        QTRY_COMPARE(textColour(indicator), off);
        QTest::mouseClick(indicator, Qt::LeftButton);
        EXPECT_TRUE(kit::keyLockOn(key));
        QTRY_COMPARE(textColour(indicator), on);
    }
    // Num and Caps are separate locks.
    kit::setKeyLock(Key::Num, false);
    kit::setKeyLock(Key::Caps, true);
    EXPECT_FALSE(kit::keyLockOn(Key::Num));
    EXPECT_TRUE(kit::keyLockOn(Key::Caps));
}

TEST(MsgBar, InsIndicatorIsTheSharedInsertMode)
{
    // Insert mode is shared with the entry fields and outlives this window, so the value found is
    // kept and set again at the end.
    const bool saved = kit::insertMode();
    StatusWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    auto* ins = w.bar->indicator(Key::Ins);
    kit::setInsertMode(true);
    // No waiting here, unlike with the lock keys: setting insert mode updates the indicator before
    // the call returns.
    EXPECT_EQ(textColour(ins), QColor(0, 0, 0));
    QTest::mouseClick(ins, Qt::LeftButton);
    EXPECT_FALSE(kit::insertMode());
    EXPECT_EQ(textColour(ins), kit::sysColor(kit::COLOR_BTNSHADOW));
    kit::setInsertMode(true); // as an entry field's Insert key does
    EXPECT_EQ(textColour(ins), QColor(0, 0, 0));
    kit::setInsertMode(saved);
}

TEST(MsgBar, AnyControlCanCarryAMessage)
{
    StatusWindow w;
    auto* label = new QLabel("x", w.window->clientArea());
    label->setObjectName("hover_label");
    label->setGeometry(100, 100, 80, 30);
    label->show();
    kit::setControlMessage(label, "mensagem do controle");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    // The pointer has to enter a window that is already on the screen for the label to count as
    // hovered.
    QTest::mouseMove(label, QPoint(10, 10));
    QTRY_COMPARE(w.bar->shownText(), QString::fromUtf8("mensagem do controle"));
    // A control that goes away while hovered gives the bar its text back.
    delete label;
    EXPECT_EQ(w.bar->shownText(), QString::fromUtf8("Usuário : Supervisor       Terminal : "));
}

} // namespace
