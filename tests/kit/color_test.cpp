/*
 * Converts Windows colour numbers to QColor and back, and checks that system colours come from the
 * application's palette. The same table of cases serves three functions, so toQColor, toColorRef
 * and RGB must agree with each other.
 */
#include "platform/kit/color.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(Color, WindowsValuesAreRedPlusGreenTimes256PlusBlueTimes65536)
{
    struct Case {
        const char* name;
        kit::COLORREF value;
        int red, green, blue;
    };
    // The main window's number splits as 41 + 22 * 256 + 111 * 65536 = 7280169.
    const Case cases[] = {
        {"black", kit::kBlack, 0, 0, 0},
        {"white", kit::kWhite, 255, 255, 255},
        {"navy", kit::kNavy, 0, 0, 128},
        {"maroon", kit::kMaroon, 128, 0, 0},
        {"main window background", 7280169, 41, 22, 111},
        {"browse background", 14215660, 236, 233, 216},
        {"focus background", 13171443, 243, 250, 200},
        {"top byte ignored", 0xFF000080u, 128, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = kit::toQColor(c.value);
        EXPECT_EQ(color.red(), c.red);
        EXPECT_EQ(color.green(), c.green);
        EXPECT_EQ(color.blue(), c.blue);
        // Only the low 24 bits survive the round trip: 0xFF000080 comes back as 0x80, which is red
        // 128.
        EXPECT_EQ(kit::toColorRef(color), c.value & 0xFFFFFFu);
        EXPECT_EQ(kit::RGB(c.red, c.green, c.blue), c.value & 0xFFFFFFu);
    }
}

TEST(Color, SystemColoursFollowTheApplicationPalette)
{
    // The palette is shared by the whole application, so it is saved here and put back at the end;
    // otherwise later tests would see these colours.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Mid, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(kit::sysColor(kit::COLOR_BTNFACE), QColor(1, 2, 3));
    EXPECT_EQ(kit::sysColor(kit::COLOR_BTNTEXT), QColor(4, 5, 6));
    EXPECT_EQ(kit::sysColor(kit::COLOR_BTNSHADOW), QColor(7, 8, 9));
    EXPECT_EQ(kit::GetSysColor(kit::COLOR_HIGHLIGHT), kit::RGB(10, 11, 12));
    QGuiApplication::setPalette(saved);
}

} // namespace
