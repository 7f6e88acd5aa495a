/*
 * Checks that ui::PFONTES fills the four font pointers with the requested faces, sizes and
 * weights, and that calling it again leaves the objects in place. Both tests call it first,
 * because the pointers are read straight afterwards.
 */
#include "platform/kit/font.h"
#include "ui/fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontsTest, TheFourProgramFontsAreAskedForAsTheScreensNeedThem)
{
    ASSERT_TRUE(ui::PFONTES());
    struct Case {
        std::string name;
        const kit::TFont* font;
        std::string face;
        int width;
        int height;
        int weight;
        bool fixedPitch;
    };
    const Case cases[] = {
        {"FBOLD", ui::FBOLD, "MS Sans Serif", 0, 14, 700, false},
        {"FNORMAL", ui::FNORMAL, "MS Sans Serif", 0, 14, 0, false},
        {"FFIXA", ui::FFIXA, "Courier New", 8, 14, 0, true},
        {"FTIMES", ui::FTIMES, "Times New Roman", 12, 24, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.font, nullptr);
        EXPECT_EQ(c.font->face(), c.face);
        EXPECT_EQ(c.font->width(), c.width);
        EXPECT_EQ(c.font->height(), c.height);
        EXPECT_EQ(c.font->weight(), c.weight);
        // Of the weights in the table, 700 must count as bold: FBOLD and FTIMES expect true,
        // FNORMAL and FFIXA with weight 0 expect false.
        EXPECT_EQ(c.font->bold(), c.weight == 700);
        EXPECT_FALSE(c.font->qfont().italic());
        EXPECT_FALSE(c.font->qfont().underline());
        EXPECT_FALSE(c.font->qfont().strikeOut());
        // The character cell, ascent plus descent, fits the height asked for.
        EXPECT_LE(QFontMetrics(c.font->qfont()).height(), c.height);
        EXPECT_EQ(QFontInfo(c.font->qfont()).fixedPitch(), c.fixedPitch);
    }
}

TEST(FontsTest, ASecondCallKeepsTheFontsControlsPointAt)
{
    ASSERT_TRUE(ui::PFONTES());
    const kit::TFont* bold = ui::FBOLD;
    const kit::TFont* fixed = ui::FFIXA;
    EXPECT_TRUE(ui::PFONTES());
    // Addresses are compared, not faces or sizes: a control holding the old pointer would lose its
    // font if the second call replaced the object.
    EXPECT_EQ(ui::FBOLD, bold);
    EXPECT_EQ(ui::FFIXA, fixed);
    EXPECT_NE(ui::FBOLD, ui::FNORMAL);
}

} // namespace
