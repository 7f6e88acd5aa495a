/*
 * Builds one window with a docked button bar and a status bar, then drives it with simulated mouse
 * events and reads back geometry, icons, texts and painted pixels. Each test makes its own
 * BarWindow, whose constructor shows the window. A click travels through a button's action into
 * the shared field pressed, and a hover travels from the button's message to the text the status
 * bar shows. Tests that send mouse events first wait until the window is exposed, and hover
 * effects are polled for because they arrive through the event loop.
 */
#include "platform/kit/bar.h"
#include "platform/kit/font.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/window.h"

#include <QFontInfo>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The main window with its bar of eight panel buttons and the exit button, as
// the program builds it.
struct BarWindow {
    BarWindow()
    {
        kit::WindowOptions options;
        options.bottom = 550;
        options.right = 750;
        options.title = "janela";
        options.backgroundColor = 7280169;
        window = std::make_unique<kit::TWindow>(options);
        bar = new kit::TBar(window.get(), 60, 40, true);
        // The loop number is captured by value, so each button keeps its own: the third one sets
        // pressed to 3.
        for (int n = 1; n <= 8; ++n) {
            kit::ButtonOptions b;
            b.caption = "Painel " + std::to_string(n);
            b.font = &bold;
            b.message = "Manutenção no painel " + std::to_string(n);
            b.tooltip = "Manutenção no Painel " + std::to_string(n);
            // Holding this ties the action to the fixture's address, so a BarWindow must stay
            // where it was constructed.
            b.action = [this, n] { pressed = n; };
            bar->addButton(b);
        }
        kit::ButtonOptions exit;
        exit.bitmap = "sair1";
        exit.message = "Sair do Sistema";
        exit.tooltip = "Sair do Sistema";
        exit.group = true;
        // Nine follows the eight panels, so for the whole bar pressed equals the button's index
        // plus one.
        exit.action = [this] { pressed = 9; };
        bar->addButton(exit);
        msgBar = new kit::TMsgBar(window.get(), "Usuário : Supervisor       Terminal : maquina");
        window->show();
        window->activateWindow();
    }

    // Declared before window so that it is destroyed after it; the button options carry this
    // object's address.
    kit::TFont bold{"MS Sans Serif", 0, 14, 700};
    std::unique_ptr<kit::TWindow> window;
    kit::TBar* bar = nullptr;
    kit::TMsgBar* msgBar = nullptr;
    int pressed = 0;
};

TEST(Bar, DockedAtTheTopIn3DWithButtonsOfTheGivenSize)
{
    BarWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    EXPECT_EQ(w.bar->parentWidget(), w.window->clientArea());
    EXPECT_EQ(w.bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(w.bar->width(), w.window->clientArea()->width());
    EXPECT_EQ(w.bar->frameShadow(), QFrame::Raised);
    EXPECT_EQ(w.bar->palette().color(QPalette::Window), kit::sysColor(kit::COLOR_BTNFACE));
    ASSERT_EQ(w.bar->buttons().size(), 9u);
    for (kit::TBtnBmp* b : w.bar->buttons()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->objectName().isEmpty());
        EXPECT_EQ(b->size(), QSize(60, 40));
        EXPECT_TRUE(b->autoRaise());
        // Nine buttons of 60 pixels need 540 plus the group gap, and all of that must fit inside
        // the bar.
        EXPECT_TRUE(w.bar->rect().contains(b->geometry()));
    }
    // The bar follows the window's width.
    w.window->resize(900, 550);
    // The new width reaches the bar through events, so the two widths are polled until they agree.
    QTRY_COMPARE(w.bar->width(), w.window->clientArea()->width());
}

TEST(Bar, ButtonsStandSideBySideAndANewGroupLeavesAGap)
{
    BarWindow w;
    const auto& buttons = w.bar->buttons();
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + 60) << i;
    // Without its own group the ninth button would start exactly 60 pixels after the eighth; a
    // larger distance is the gap.
    EXPECT_GT(buttons[8]->x(), buttons[7]->x() + 60);
    EXPECT_TRUE(buttons[8]->startsGroup());
    EXPECT_FALSE(buttons[7]->startsGroup());
}

TEST(Bar, CaptionFontBitmapAndTooltip)
{
    BarWindow w;
    const auto& buttons = w.bar->buttons();
    EXPECT_EQ(buttons[2]->text(), QString::fromUtf8("Painel 3"));
    EXPECT_TRUE(QFontInfo(buttons[2]->font()).bold());
    EXPECT_TRUE(buttons[2]->icon().isNull());
    EXPECT_EQ(buttons[2]->toolTip(), QString::fromUtf8("Manutenção no Painel 3"));
    EXPECT_TRUE(buttons[8]->text().isEmpty());
    EXPECT_FALSE(buttons[8]->icon().isNull());
    // The icon keeps 26 by 26 pixels instead of being scaled up to the 60 by 40 button.
    EXPECT_EQ(buttons[8]->iconSize(), QSize(26, 26));
    EXPECT_EQ(buttons[8]->toolTip(), QString::fromUtf8("Sair do Sistema"));
}

TEST(Bar, ClickRunsTheButtonsAction)
{
    BarWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    // Button numbers run from 1 while the list is indexed from 0, hence n - 1; 9 is the exit
    // button.
    for (int n : {3, 9, 1}) {
        SCOPED_TRACE(n);
        QTest::mouseClick(w.bar->buttons()[std::size_t(n - 1)], Qt::LeftButton);
        EXPECT_EQ(w.pressed, n);
    }
}

TEST(Bar, HoveredButtonsMessageReplacesTheStatusTextUntilThePointerLeaves)
{
    BarWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    const QString own = QString::fromUtf8("Usuário : Supervisor       Terminal : maquina");
    // The pointer is parked below the 40-pixel bar first, because it may still rest on a button
    // after an earlier test.
    QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
    QTRY_COMPARE(w.msgBar->shownText(), own);
    struct Case {
        std::size_t button;
        const char* message;
    };
    for (const Case c : {Case{0, "Manutenção no painel 1"}, Case{4, "Manutenção no painel 5"},
                         Case{8, "Sair do Sistema"}}) {
        SCOPED_TRACE(c.message);
        QTest::mouseMove(w.bar->buttons()[c.button], QPoint(30, 20));
        QTRY_COMPARE(w.msgBar->shownText(), QString::fromUtf8(c.message));
        QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
        QTRY_COMPARE(w.msgBar->shownText(), own);
    }
    // Passing straight from one button to the next shows the next message.
    QTest::mouseMove(w.bar->buttons()[1], QPoint(30, 20));
    QTRY_COMPARE(w.msgBar->shownText(), QString::fromUtf8("Manutenção no painel 2"));
    QTest::mouseMove(w.bar->buttons()[2], QPoint(30, 20));
    QTRY_COMPARE(w.msgBar->shownText(), QString::fromUtf8("Manutenção no painel 3"));
    QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
    QTRY_COMPARE(w.msgBar->shownText(), own);
    EXPECT_EQ(w.msgBar->text(), own.toStdString());
}

TEST(Bar, FlatButtonDrawsItsBorderOnlyWhileHovered)
{
    BarWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    kit::TBtnBmp* button = w.bar->buttons()[0];
    QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
    // Waiting for underMouse to change keeps the grab from catching the button in its previous
    // state.
    QTRY_VERIFY(!button->underMouse());
    const QImage flat = button->grab().toImage();
    QTest::mouseMove(button, QPoint(30, 20));
    QTRY_VERIFY(button->underMouse());
    const QImage hovered = button->grab().toImage();
    QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
    QTRY_VERIFY(!button->underMouse());
    const QImage again = button->grab().toImage();
    EXPECT_NE(flat, hovered);
    EXPECT_EQ(flat, again);
    // Without the pointer, the edge is the bar's own face.
    EXPECT_EQ(QColor(flat.pixel(0, 0)), w.bar->palette().color(QPalette::Button));
}

TEST(Bar, TooltipShowsAfterThePointerRests)
{
    BarWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QTest::mouseMove(w.window->clientArea(), QPoint(300, 300));
    QTest::mouseMove(w.bar->buttons()[3], QPoint(30, 20));
    // A tooltip appears only after a delay with the pointer at rest, so this check polls for up to
    // five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Manutenção no Painel 4"));
    // The tooltip belongs to the application, not to this window, so it is hidden before the next
    // test.
    QToolTip::hideText();
}

} // namespace
