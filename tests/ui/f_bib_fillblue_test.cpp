/*
 * Lets FILLBLUE paint the client area of the window in the global OWND and reads the colours back
 * from a grabbed picture. One height runs out of rows while the blue is still falling, a taller
 * one goes on after the blue has reached zero, and the last test has no window at all.
 */
#include "tests/ui/lmr_fixture.h"

#include "platform/kit/color.h"
#include "platform/kit/window.h"
#include "ui/f_bib.h"
#include "ui/lmr.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Red is the low byte: 41 + 22 * 256 + 111 * 65536. The stripes have no red, so an unpainted row
// can't pass for one.
constexpr kit::COLORREF kBackground = 7280169; // the main window's, red 41, green 22, blue 111

// A main window whose client area is 750 pixels wide and `height` high.
class FILLBLUE : public lmrtest::WorkingFolder {
protected:
    void TearDown() override
    {
        // Cleared before the window goes, so the global never points at a destroyed one.
        ui::OWND = nullptr;
        m_window.reset();
        lmrtest::WorkingFolder::TearDown();
    }

    QImage paintedClient(int height)
    {
        kit::WindowOptions options;
        options.bottom = height;
        options.right = 750;
        options.backgroundColor = kBackground;
        m_window = std::make_unique<kit::TWindow>(options);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_EQ(m_window->clientArea()->size(), QSize(750, height));
        // FILLBLUE takes no argument and finds its window here.
        ui::OWND = m_window.get();
        ui::FILLBLUE();
        return m_window->clientArea()->grab().toImage();
    }

    // The colour of stripe k wherever it lies: three rows, the whole width.
    static void expectStripe(const QImage& image, int k, int blue)
    {
        SCOPED_TRACE("stripe " + std::to_string(k));
        // Stripes count from 1 and rows from 0: stripe 183 covers rows 546 to 548.
        for (int y = 3 * (k - 1); y < 3 * k; ++y) {
            for (int x : {0, 374, 749}) {
                EXPECT_EQ(kit::toColorRef(image.pixelColor(x, y)),
                          kit::COLORREF(blue * 65536 + 2 * 256))
                    << "at " << x << ", " << y;
            }
        }
    }

    std::unique_ptr<kit::TWindow> m_window;
};

TEST_F(FILLBLUE, PaintsAStripeEveryThreeRowsOneStepDarkerEachTime)
{
    const QImage image = paintedClient(550);
    ASSERT_EQ(image.height(), 550);
    // 550 rows make 183 stripes and leave one row over.
    for (int k = 1; k <= 183; ++k)
        expectStripe(image, k, 251 - k);
    expectStripe(image, 183, 68); // the last of the 183
    EXPECT_EQ(kit::toColorRef(image.pixelColor(0, 549)), kBackground)
        << "the row that makes no stripe";
}

TEST_F(FILLBLUE, KeepsTheBlueAtZeroFromThe252ndStripeOn)
{
    const QImage image = paintedClient(800);
    ASSERT_EQ(image.height(), 800);
    expectStripe(image, 250, 1);
    expectStripe(image, 251, 0);
    // 251 - 252 would be negative, so the blue stays at 0. 800 rows make 266 stripes and leave
    // two.
    for (int k = 252; k <= 266; ++k)
        expectStripe(image, k, 0);
    for (int y : {798, 799})
        EXPECT_EQ(kit::toColorRef(image.pixelColor(0, y)), kBackground) << "row " << y;
}

TEST_F(FILLBLUE, WithoutAMainWindowPaintsNothing)
{
    ui::OWND = nullptr;
    // Passes if the call simply returns.
    ui::FILLBLUE();
}

} // namespace
