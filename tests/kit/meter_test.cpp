/*
 * Draws a progress meter into an image, without showing its dialog, and checks the pixels. One
 * test measures how far the bar reaches for a given total and value, the other looks for the
 * percentage text and its colour on either ground. The pane colour is an unusual one, so it is
 * easily told from bar and text.
 */
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/meter.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Red is in the lowest byte: 147 * 65536 + 217 * 256 + 222 = 9689566.
constexpr kit::COLORREF kPane = 9689566; // RGB(222, 217, 147)

TEST(Meter, FillsItsShareOfTheTotalInTheBarColour)
{
    struct Case {
        const char* name;
        double total;
        double current;
        int percent;
    };
    // The percentage is cut and not rounded, 1 of 3 being 33, and is held at 100 when the value
    // passes the total. A total of zero gives 0.
    const Case cases[] = {
        {"empty", 10, 0, 0},        {"half", 10, 5, 50},
        {"full", 10, 10, 100},      {"past the total", 10, 12, 100},
        {"rounded down", 3, 1, 33}, {"no total", 0, 5, 0},
    };
    kit::TDialog dlg(0, 0, 125, 345, " Aguarde", nullptr, nullptr, kit::DialogStyle::None,
                     "meter_dialog");
    auto* meter = new kit::TMeter(&dlg, "meter", 25, 10, 150, 10, 10);
    meter->setMeterColors(kit::kBlack, kPane);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meter->setTotal(c.total);
        meter->set(c.current);
        EXPECT_EQ(meter->percent(), c.percent);
        const QImage image = meter->grab().toImage();
        ASSERT_EQ(image.width(), 300);
        const int y = 2; // above the percentage text
        // Follows the whole percentage and not the exact share: 33 percent of 300 pixels is 99, so
        // pixel 98 is the last of the bar and pixel 99 the first of the background.
        const int barEnd = 300 * c.percent / 100;
        // An empty bar has no last pixel and a full one has no background after it, so those
        // checks are left out at 0 and 300.
        if (barEnd > 0) {
            EXPECT_EQ(kit::toColorRef(image.pixelColor(0, y)), meter->barColor());
            // 16711680 is 255 * 65536, pure blue with red in the lowest byte.
            EXPECT_EQ(kit::toColorRef(image.pixelColor(barEnd - 1, y)), 16711680u);
        }
        if (barEnd < 300) {
            EXPECT_EQ(kit::toColorRef(image.pixelColor(barEnd, y)), kPane);
            EXPECT_EQ(kit::toColorRef(image.pixelColor(299, y)), kPane);
        }
    }
}

TEST(Meter, WritesItsPercentageAcrossTheBar)
{
    kit::TDialog dlg(0, 0, 125, 345, " Aguarde", nullptr, nullptr, kit::DialogStyle::None,
                     "meter_dialog");
    auto* meter = new kit::TMeter(&dlg, "meter", 25, 10, 150, 10, 10);
    meter->setMeterColors(kit::kBlack, kPane);
    // Text pixels: neither the background nor the bar (glyph edges are
    // smoothed, so their colours are not exact); dark over the background,
    // light over the blue bar.
    struct Ink {
        int dark = 0;
        int light = 0;
    };
    // Takes a new picture on every call and counts the pixels that are neither pane nor bar, split
    // at a lightness of 100.
    auto ink = [&] {
        const QImage image = meter->grab().toImage();
        Ink found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const kit::COLORREF value = kit::toColorRef(c);
                if (value == kPane || value == meter->barColor())
                    continue;
                (c.lightness() < 100 ? found.dark : found.light) += 1;
            }
        }
        return found;
    };
    // At 0 the whole text stands on the background, and at 10, the full total given to the
    // constructor, on the bar. Between the two both colours could occur together.
    meter->set(0);
    EXPECT_GT(ink().dark, 0) << "\"0%\" in the text colour over the background";
    meter->set(10);
    EXPECT_GT(ink().light, 0) << "\"100%\" in the bar's text colour over the bar";
    meter->setShowPercent(false);
    const Ink none = ink();
    EXPECT_EQ(none.dark + none.light, 0) << "no text when the percentage is off";
}

} // namespace
