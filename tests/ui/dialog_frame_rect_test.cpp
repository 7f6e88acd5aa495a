/*
 * Pins the numbers behind the dialogs' places, sizes, titles and header bitmaps without opening a
 * window. A dialog id and a screen width go into dialogRect(), and lineEntryRect() takes that
 * result to place the line-entry dialog inside its editor. The expected values are written out in
 * full, so a change to the layout table shows up here before the tests that open real dialogs have
 * to be read.
 */
#include "ui/dialog_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::DialogId;
using ui::DialogRect;

// The rectangle is given as LI, CI, LF, CF, that is top, left, bottom, right: width is CF - CI and
// height is LF - LI.
struct RectCase {
    std::string name;
    DialogId id;
    int screenWidth;
    DialogRect expected;
};

TEST(DialogFrameRectTest, EveryDialogHasItsFixedPlaceAtExactly800AndStartsAtZeroOtherwise)
{
    // Away from 800 the first corner is zero and the second is simply the size: 478 - 128 = 350
    // and 570 - 225 = 345 turn into {0, 0, 350, 345}.
    const RectCase cases[] = {
        {"date and time at 800", DialogId::AcertaHora, 800, {128, 225, 478, 570}},
        {"clear at 800", DialogId::ZerarPainel, 800, {128, 225, 478, 570}},
        {"set-up at 800", DialogId::ConfiguraPainel, 800, {145, 130, 465, 680}},
        {"information at 800", DialogId::InfoPainel, 800, {190, 225, 410, 570}},
        {"line editor at 800", DialogId::Painel, 800, {110, 7, 496, 787}},
        {"date and time at 801", DialogId::AcertaHora, 801, {0, 0, 350, 345}},
        {"clear at 1024", DialogId::ZerarPainel, 1024, {0, 0, 350, 345}},
        {"set-up at 801", DialogId::ConfiguraPainel, 801, {0, 0, 320, 550}},
        {"set-up at 1280", DialogId::ConfiguraPainel, 1280, {0, 0, 320, 550}},
        {"information at 1024", DialogId::InfoPainel, 1024, {0, 0, 220, 345}},
        {"line editor at 1920", DialogId::Painel, 1920, {0, 0, 386, 780}},
        // Equality with 800, not "at most": a narrower width (which start-up
        // never lets through) is centred too.
        {"set-up at 799", DialogId::ConfiguraPainel, 799, {0, 0, 320, 550}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogRect r = ui::dialogRect(c.id, c.screenWidth);
        EXPECT_EQ(r.LI, c.expected.LI);
        EXPECT_EQ(r.CI, c.expected.CI);
        EXPECT_EQ(r.LF, c.expected.LF);
        EXPECT_EQ(r.CF, c.expected.CF);
    }
}

TEST(DialogFrameRectTest, EachDialogKeepsItsSizeAtEveryWidth)
{
    struct Case {
        std::string name;
        DialogId id;
        int width;
        int height;
    };
    const Case cases[] = {
        {"date and time", DialogId::AcertaHora, 345, 350},
        {"clear", DialogId::ZerarPainel, 345, 350},
        {"set-up", DialogId::ConfiguraPainel, 550, 320},
        {"information", DialogId::InfoPainel, 345, 220},
        {"line editor", DialogId::Painel, 780, 386},
    };
    for (const Case& c : cases) {
        // 800 and 801 lie on either side of the switch between fixed and zero-based places, and
        // the size must not change across it.
        for (int screen : {800, 801, 1024, 1600}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(screen));
            const DialogRect r = ui::dialogRect(c.id, screen);
            EXPECT_EQ(r.width(), c.width);
            EXPECT_EQ(r.height(), c.height);
        }
    }
}

TEST(DialogFrameRectTest, LineEntryDialogDerivesFromItsLineEditor)
{
    struct Case {
        std::string name;
        int screenWidth;
        DialogRect expected;
    };
    // The entry dialog is its editor drawn in by 25 at top and bottom and by 55 at left and right.
    // At 800 the editor {110, 7, 496, 787} gives {135, 62, 471, 732}; the size is then 780 - 110 =
    // 670 by 386 - 50 = 336 at either place.
    const Case cases[] = {
        {"at 800", 800, {135, 62, 471, 732}},
        {"at 1024", 1024, {25, 55, 361, 725}},
        {"at 801", 801, {25, 55, 361, 725}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogRect r = ui::lineEntryRect(ui::dialogRect(DialogId::Painel, c.screenWidth));
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(r.width(), 670);
        EXPECT_EQ(r.height(), 336);
    }
}

TEST(DialogFrameRectTest, TitlesAndHeaderBitmaps)
{
    struct Case {
        DialogId id;
        std::string_view title;
        std::string_view bitmap;
        bool band;
    };
    // The leading blanks belong to the titles. The line editor has neither bitmap nor band, and
    // its title ends in a blank because the panel's name is appended to it, as the last check
    // shows.
    const Case cases[] = {
        {DialogId::AcertaHora, "  Acertar Data e Hora dos paineis", "Relogio", true},
        {DialogId::ZerarPainel, "  Zerar conteúdo dos paineis", "Ok2", true},
        {DialogId::ConfiguraPainel, "  SetUp do Painel", "configura", true},
        {DialogId::InfoPainel, "  Informações", "Software", true},
        {DialogId::Painel, "  Manutenção em linhas do ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title));
        const ui::DialogLayout& layout = ui::dialogLayout(c.id);
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.bitmap, c.bitmap);
        EXPECT_EQ(layout.band != nullptr, c.band);
    }
    EXPECT_EQ(ui::dialogFrame(DialogId::Painel, "Painel 3").title,
              "  Manutenção em linhas do Painel 3");
}

} // namespace
