/*
 * Checks the font that kit::TFont builds from a Windows face name, a width, a height and a weight,
 * by asking Qt what the resulting QFont resolves to. One test looks at the family and boldness,
 * the other at the measured cell. Both need the Liberation fonts installed, since QFontInfo
 * reports the face in use and not the one requested.
 */
#include "platform/kit/font.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Font, WindowsFacesResolveToMetricCompatibleFaces)
{
    struct Case {
        const char* face;
        int width, height, weight;
        const char* resolved;
        bool bold;
    };
    const Case cases[] = {
        {"MS Sans Serif", 0, 14, 700, "Liberation Sans", true},
        {"MS Sans Serif", 0, 14, 0, "Liberation Sans", false},
        {"Courier New", 8, 14, 0, "Liberation Mono", false},
        {"Times New Roman", 12, 24, 700, "Liberation Serif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const kit::TFont font(c.face, c.width, c.height, c.weight);
        const QFontInfo info(font.qfont());
        EXPECT_EQ(info.family(), QString::fromLatin1(c.resolved));
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(font.bold(), c.bold);
    }
}

TEST(Font, HeightIsTheCharacterCellAndWidthTheAverageCharacter)
{
    struct Case {
        const char* face;
        int width, height;
    };
    const Case cases[] = {
        {"MS Sans Serif", 0, 14},
        {"Courier New", 8, 14},
        {"Times New Roman", 12, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const kit::TFont font(c.face, c.width, c.height, 0);
        const QFontMetrics metrics(font.qfont());
        // The cell fits the height asked for and fills it to a pixel.
        EXPECT_LE(metrics.height(), c.height);
        // Whole-pixel font sizes may miss the height by one: for 14 a cell of 13 or 14 passes, 15
        // does not.
        EXPECT_GE(metrics.height(), c.height - 1);
        if (c.width > 0) {
            EXPECT_LE(std::abs(metrics.averageCharWidth() - c.width), 1);
        }
    }
}

}  // namespace
