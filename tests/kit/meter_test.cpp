#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/meter.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

constexpr kit::COLORREF kPane = 9689566; // RGB(222, 217, 147)

TEST(Meter, FillsItsShareOfTheTotalInTheBarColour)
{
    struct Case {
        const char* name;
        double total;
        double current;
        int percent;
    };
    const Case cases[] = {
        {"empty", 10, 0, 0},      {"half", 10, 5, 50},      {"full", 10, 10, 100},
        {"past the total", 10, 12, 100}, {"rounded down", 3, 1, 33}, {"no total", 0, 5, 0},
    };
    kit::TDialog dlg(0, 0, 125, 345, " Aguarde", nullptr, nullptr, kit::DialogStyle::None, "meter_dialog");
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
        const int barEnd = 300 * c.percent / 100;
        if (barEnd > 0) {
            EXPECT_EQ(kit::toColorRef(image.pixelColor(0, y)), meter->barColor());
            EXPECT_EQ(kit::toColorRef(image.pixelColor(barEnd - 1, y)), 16711680u);
        }
        if (barEnd < 300) {
            EXPECT_EQ(kit::toColorRef(image.pixelColor(barEnd, y)), kPane);
            EXPECT_EQ(kit::toColorRef(image.pixelColor(299, y)), kPane);
        }
    }
}

} // namespace
