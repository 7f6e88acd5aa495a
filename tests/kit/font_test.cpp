#include "platform/kit/font.h"
#include "tests/support/gui_test_main.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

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

// "MS Sans Serif" is a bitmap face on Windows: a height of 14 gets its
// 8-point size, cell 13 (ascent 11, descent 2, internal leading 2), "x" 5
// pixels wide, dialog base unit 6 pixels (the 52 letters' average). The
// substitute takes that room, not the room of a 14-pixel cell.
TEST(Font, TheBitmapFaceTakesTheRoomOfTheSizeWindowsDraws)
{
    struct Case {
        std::string_view name;
        int height, weight;
        int em;        // cell minus internal leading of the size drawn
        int cell;      // the size's cell, which the substitute's must fit
        double xWidth; // one pixel more when bold: Windows makes the bold
    };
    const Case cases[] = {
        {"8 point, the kit's default height", 14, 0, 11, 13, 5},
        {"8 point bold", 14, 700, 11, 13, 6},
        {"the exact cell", 13, 0, 11, 13, 5},
        {"smaller than the smallest size", 8, 0, 11, 13, 5},
        {"10 point", 18, 0, 13, 16, 7},
        {"the em asked for", -11, 0, 11, 13, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const kit::TFont font("MS Sans Serif", 0, c.height, c.weight);
        EXPECT_EQ(QFontInfo(font.qfont()).pixelSize(), c.em);
        EXPECT_LE(QFontMetrics(font.qfont()).height(), c.cell);
        EXPECT_NEAR(QFontMetricsF(font.qfont()).horizontalAdvance(QLatin1Char('x')), c.xWidth,
                    0.25);
    }
    const kit::TFont plain("MS Sans Serif", 0, 14, 0);
    const kit::TFont bold("MS Sans Serif", 0, 14, 700);
    const auto baseUnit = [](const kit::TFont& f) {
        return std::lround(QFontMetricsF(f.qfont()).horizontalAdvance(QLatin1String(kAlphabet)) /
                           52.0);
    };
    EXPECT_EQ(baseUnit(plain), 6);
    EXPECT_EQ(baseUnit(bold), 7);
}

TEST(Font, AnOutlineFaceFillsItsCellAndAStatedWidthIsTheAverage)
{
    struct Case {
        const char* face;
        int width, height;
    };
    const Case cases[] = {
        {"Courier New", 8, 14},
        {"Times New Roman", 12, 24},
        {"Microsoft Sans Serif", 0, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const kit::TFont font(c.face, c.width, c.height, 0);
        const QFontMetrics metrics(font.qfont());
        // The cell fits the height asked for and fills it to a pixel.
        EXPECT_LE(metrics.height(), c.height);
        EXPECT_GE(metrics.height(), c.height - 1);
        if (c.width > 0) {
            // Qt does not scale its average by the stretch; the letters'
            // advances show how much wider the stretch made the face.
            QFont natural = font.qfont();
            natural.setStretch(QFont::AnyStretch);
            const double widened =
                QFontMetricsF(font.qfont()).horizontalAdvance(QLatin1String(kAlphabet)) /
                QFontMetricsF(natural).horizontalAdvance(QLatin1String(kAlphabet));
            EXPECT_NEAR(QFontMetricsF(natural).averageCharWidth() * widened, c.width, 0.1);
        }
    }
}

// A row of the fixed font is as wide as on Windows, where each character is
// 8 pixels: a ten-character command fills the 80 pixels inside its column.
TEST(Font, ARowOfTheFixedFaceIsEightPixelsACharacter)
{
    const kit::TFont fixed("Courier New", 8, 14, 0);
    const QFontMetrics metrics(fixed.qfont());
    EXPECT_TRUE(QFontInfo(fixed.qfont()).fixedPitch());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("Joga Letra")), 80);
    EXPECT_NEAR(metrics.horizontalAdvance(QString(85, QLatin1Char('M'))), 680, 1);
}

// What a font comes out as on the screen.
struct Seen {
    QString family;
    int pixelSize = 0;
    int height = 0;
    int alphabet = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.family.toStdString() << " " << s.pixelSize << " px, cell " << s.height << ", alphabet "
        << s.alphabet << " px";
}

// The test process's application object is made again for another screen,
// as a program started on another display would be: the faces and sizes
// stay, also for fonts made before.
TEST(Font, TheSameFaceAndSizeOnAnyScreen)
{
    const auto seen = [](const kit::TFont& f) {
        const QFontMetrics metrics(f.qfont());
        return Seen{QFontInfo(f.qfont()).family(), QFontInfo(f.qfont()).pixelSize(),
                    metrics.height(), metrics.horizontalAdvance(QLatin1String(kAlphabet))};
    };
    const kit::TFont bold("MS Sans Serif", 0, 14, 700);
    const kit::TFont fixed("Courier New", 8, 14, 0);
    const Seen boldAt1024 = seen(bold);
    const Seen fixedAt1024 = seen(fixed);
    ASSERT_TRUE(testgui::startPrivateXServer(800, 600));
    const kit::TFont boldMadeAt800("MS Sans Serif", 0, 14, 700);
    const Seen boldAt800 = seen(bold);
    const Seen fixedAt800 = seen(fixed);
    const Seen newAt800 = seen(boldMadeAt800);
    ASSERT_TRUE(testgui::restoreDefaultXServer());
    EXPECT_EQ(boldAt1024.family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(boldAt800, boldAt1024);
    EXPECT_EQ(newAt800, boldAt1024);
    EXPECT_EQ(fixedAt800, fixedAt1024);
}

} // namespace
