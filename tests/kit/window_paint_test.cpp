/*
 * Paints on a window's client area through paintClient() and reads single pixels back from a
 * grabbed image. The fixture builds a window with a background colour and one white child, so a
 * pixel's colour tells which layer is in front.
 */
#include "platform/kit/color.h"
#include "platform/kit/window.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A COLORREF keeps red in the lowest byte: 41 + 22 * 256 + 111 * 65536 = 7280169. The blue below
// is 255 * 65536.
constexpr kit::COLORREF kBackground = 7280169; // RGB(41, 22, 111)
constexpr kit::COLORREF kPainted = 16711680;   // blue

kit::COLORREF at(const QImage& image, int x, int y)
{
    return kit::toColorRef(image.pixelColor(x, y));
}

class PaintClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::WindowOptions options;
        options.bottom = 300;
        options.right = 400;
        options.backgroundColor = kBackground;
        window = std::make_unique<kit::TWindow>(options);
        // The client area is the parent and deletes the child, hence the plain pointer.
        child = new QWidget(window->clientArea());
        child->setObjectName("child");
        child->setGeometry(10, 10, 20, 20);
        // Without this the child would not fill itself with its white palette colour, and the blue
        // beneath would show through.
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::white);
        child->setPalette(palette);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The top rows of the client area in blue.
    void paintTop()
    {
        window->paintClient([](QPainter& painter, const QSize& client) {
            painter.fillRect(0, 0, client.width(), 50, kit::toQColor(kPainted));
        });
    }

    std::unique_ptr<kit::TWindow> window;
    QWidget* child = nullptr;
};

TEST_F(PaintClient, LiesOverTheBackgroundAndUnderTheChildren)
{
    paintTop();
    const QImage image = window->clientArea()->grab().toImage();
    EXPECT_EQ(at(image, 0, 0), kPainted);
    // The last painted pixel: the client area is 400 wide and the strip covers rows 0 to 49, so
    // row 50 is background again.
    EXPECT_EQ(at(image, 399, 49), kPainted);
    EXPECT_EQ(at(image, 0, 50), kBackground);
    EXPECT_EQ(at(image, 15, 15), kit::toColorRef(QColor(Qt::white))) << "the child stays in front";
    // Painting again, as a later repaint of the window does, keeps it.
    window->clientArea()->repaint();
    EXPECT_EQ(at(window->clientArea()->grab().toImage(), 0, 0), kPainted);
}

TEST_F(PaintClient, GoesWhenTheClientAreaChangesSize)
{
    paintTop();
    window->resize(420, 320);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->clientArea()->size() == QSize(420, 320); }, 5000));
    const QImage image = window->clientArea()->grab().toImage();
    EXPECT_EQ(at(image, 0, 0), kBackground);
    // This pixel was blue before the resize.
    EXPECT_EQ(at(image, 399, 49), kBackground);
}

} // namespace
