/*
 * Drives the kit's top-level window through its life: creation from options, showing, maximising,
 * centring, closing and the blocking activate(). Most tests start from mainOptions(), a 750 by 550
 * window placed at the screen's origin, and compare geometry with centred(). Showing and
 * activation complete through the event loop, so the tests wait for the window to be exposed or
 * active before they read its state. With no window manager on the test's X server, the window has
 * to maximise and activate itself.
 */
#include "platform/kit/bitmap.h"
#include "platform/kit/menu.h"
#include "platform/kit/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Edges, not sizes: right - left = 750 and bottom - top = 550 are the size that the tests expect.
kit::WindowOptions mainOptions()
{
    kit::WindowOptions options;
    options.top = 0;
    options.left = 0;
    options.bottom = 550;
    options.right = 750;
    options.title = "  Lumora 1.09  Sistema Gerenciador de Painel Eletronico";
    options.style = kit::WS_OVERLAPPEDWINDOW | kit::WS_CLIPCHILDREN;
    options.textColor = 0;
    options.backgroundColor = 7280169;
    options.icon = "quiveral";
    return options;
}

// Centres on the whole primary screen, not on its work area, so the kit's center() must use the
// same rectangle to match.
QRect centred(QSize size)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
    return r;
}

TEST(Window, TitleStyleColoursAndIcon)
{
    kit::TWindow window(mainOptions());
    EXPECT_EQ(window.windowTitle(),
              QString::fromUtf8("  Lumora 1.09  Sistema Gerenciador de Painel Eletronico"));
    const Qt::WindowFlags flags = window.windowFlags();
    for (auto hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
        // The hint's number is printed on failure, as the loop would not otherwise tell which one
        // is missing.
        EXPECT_TRUE(flags.testFlag(hint)) << int(hint);
    }
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(750, 550));
    const QPalette palette = window.clientArea()->palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor(41, 22, 111));
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_TRUE(window.clientArea()->autoFillBackground());
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.objectName().isEmpty());
    EXPECT_FALSE(window.clientArea()->objectName().isEmpty());
}

TEST(Window, ClientAreaIsPaintedInTheBackgroundColour)
{
    kit::TWindow window(mainOptions());
    window.showWindow(kit::TWindow::Show::Normal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.clientArea()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(41, 22, 111));
    // A point near the far corner, so that a background painted over just part of the area is
    // noticed.
    EXPECT_EQ(QColor(image.pixel(image.width() - 3, image.height() - 3)), QColor(41, 22, 111));
}

TEST(Window, ShownMaximisedKeepsTheCentredRestoredRectangle)
{
    kit::TWindow window(mainOptions());
    // Centring comes before maximising: the centred rectangle is the one that the window must
    // remember and return to.
    window.center();
    EXPECT_EQ(window.geometry(), centred(QSize(750, 550)));
    window.showWindow(kit::TWindow::Show::Maximized);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isMaximized());
    // No window manager runs on the test's X server: the kit itself makes the
    // window cover the screen's work area.
    QTRY_COMPARE(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(window.restoredGeometry(), centred(QSize(750, 550)));
    window.showNormal();
    QTRY_COMPARE(window.geometry(), centred(QSize(750, 550)));
}

TEST(Window, CentringAMaximisedWindowMovesItsRestoredPlace)
{
    kit::TWindow window(mainOptions());
    window.showWindow(kit::TWindow::Show::Maximized);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Never centred so far, so the remembered place is still the one from the options.
    EXPECT_EQ(window.restoredGeometry(), QRect(0, 0, 750, 550));
    window.center();
    EXPECT_EQ(window.restoredGeometry(), centred(QSize(750, 550)));
    // center() changes the remembered rectangle alone and must not take the window out of its
    // maximised state.
    EXPECT_TRUE(window.isMaximized());
}

TEST(Window, ChildrenArePlacedInClientPixelsUnderTheMenuBar)
{
    auto* menu = new kit::TMenu;
    menu->addPopup("  Sistema  ")->addItem("Encerrar o Sistema", [] {});
    kit::WindowOptions options = mainOptions();
    options.menu = menu;
    kit::TWindow window(options);
    auto* picture = new kit::TBitmap(window.clientArea(), 157, 220, "fundo");
    window.showWindow(kit::TWindow::Show::Normal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.menuBar(), menu);
    // TBitmap takes top before left: 157, 220 puts the picture at x 220, y 157. These are client
    // pixels, so the menu bar's height does not shift them.
    EXPECT_EQ(picture->geometry(), QRect(220, 157, 580, 391));
    // The client area begins right under the menu bar.
    const QPoint clientTop = window.clientArea()->mapTo(&window, QPoint(0, 0));
    // QRect::bottom() is the last row inside the rectangle, so the next free row is one further.
    EXPECT_EQ(clientTop.y(), menu->geometry().bottom() + 1);
}

TEST(Window, ClosedByTheCloseBoxOrAltF4)
{
    struct Case {
        const char* name;
        bool altF4;
    };
    for (const Case c : {Case{"close box", false}, Case{"Alt+F4", true}}) {
        SCOPED_TRACE(c.name);
        kit::TWindow window(mainOptions());
        // Connected before the window closes; the count of exactly one also catches a closed()
        // sent twice for a single request.
        QSignalSpy closed(&window, &kit::TWindow::closed);
        window.showWindow(kit::TWindow::Show::Normal);
        window.activateWindow();
        // The window must hold the keyboard before the key is sent, and be shown before its
        // windowHandle() is used.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (c.altF4) {
            QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
        } else {
            // The close box belongs to the window manager; what it sends the
            // window is the close request that close() makes (no window
            // manager runs on the test's X server).
            window.windowHandle()->close();
        }
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(window.isVisible());
    }
}

// The test's X server runs no window manager, as a bare X session has none:
// the window itself must take the keyboard when it shows.
TEST(Window, ShownNormalOrMaximisedItIsTheActiveWindow)
{
    struct Case {
        const char* name;
        kit::TWindow::Show how;
    };
    for (const Case c : {Case{"normal", kit::TWindow::Show::Normal},
                         Case{"maximised", kit::TWindow::Show::Maximized}}) {
        SCOPED_TRACE(c.name);
        kit::TWindow window(mainOptions());
        window.showWindow(c.how);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        window.end();
        // Waits until no window is active, so the next case cannot succeed on a state left by this
        // one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == nullptr; }));
    }
}

TEST(Window, ActivateRunsInitAfterTheFirstPaintAndLoopsUntilClosed)
{
    kit::TWindow window(mainOptions());
    bool exposedAtInit = false;
    bool visibleAtInit = false;
    int inits = 0;
    bool loopRan = false;
    // The window is the timer's context, so the callback is dropped if the window is destroyed
    // first. Ending by this route leaves loopRan false unless init's own timer ran too.
    QTimer::singleShot(10000, &window, [&window] { window.end(); }); // never hang
    window.activate(kit::TWindow::Show::Maximized, [&] {
        ++inits;
        visibleAtInit = window.isVisible();
        // The native handle is null until the window has been created on the platform, so it is
        // tested before it is asked for its exposure.
        exposedAtInit = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
        // Closing from the event loop shows that activate loops until then.
        QTimer::singleShot(0, &window, [&] {
            loopRan = true;
            window.end();
        });
    });
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(visibleAtInit);
    EXPECT_TRUE(exposedAtInit);
    EXPECT_TRUE(loopRan);
    // Reached once activate() is back, so all the checks here see the final state.
    EXPECT_FALSE(window.isVisible());
}

} // namespace
