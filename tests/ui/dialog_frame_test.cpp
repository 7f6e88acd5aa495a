/*
 * Opens each of the program's dialogs from its frame description and checks its place, its
 * properties, what its end does to open tables and how its header band is laid out. Every test
 * goes through one helper that runs the dialog, calls the test's checks while it is open and then
 * ends it, so the checks see a live window. One table of expected rectangles serves the placement
 * and property tests. The tests call startProgram before the first dialog, and useScreen, where a
 * certain width matters, before startProgram.
 */
#include "tests/ui/lmr_fixture.h"

#include "platform/dbf/workspace.h"
#include "platform/kit/bitmap.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/label.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "ui/dialog_frame.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ui::DialogId;

// runAndInspect may be called again from within an inspect, as the line-entry tests do: the inner
// dialog has ended before the outer one goes on.
class DialogFrameTest : public lmrtest::DialogOwner {
protected:
    // Runs the frame; `inspect` sees the open dialog after its first paint,
    // then the dialog is ended.
    void runAndInspect(const ui::DialogFrame& frame,
                       const std::function<void(kit::TDialog&)>& inspect)
    {
        // Without this flag a dialog that never reached its init step would skip all the checks
        // and the test would still pass.
        bool inspected = false;
        ui::runDialog(frame, [&](kit::TDialog& dialog) {
            // The outer callback only installs this handler, which runs later, with the dialog on
            // the screen. The captures by reference hold because runDialog returns only after the
            // dialog has ended.
            dialog.setInit([&] {
                inspected = true;
                inspect(dialog);
                // A failed ASSERT leaves only the inspect function, so the dialog is ended even
                // then and the test does not hang.
                dialog.end();
            });
        });
        EXPECT_TRUE(inspected);
    }
};

struct PlaceCase {
    std::string name;
    DialogId id;
    // Compared whole at a width of 800; at other widths only the size counts, because the dialog
    // is centred there.
    QRect at800; // left, top, width, height
};

const PlaceCase kPlaces[] = {
    {"date and time", DialogId::AcertaHora, QRect(225, 128, 345, 350)},
    {"clear", DialogId::ZerarPainel, QRect(225, 128, 345, 350)},
    {"set-up", DialogId::ConfiguraPainel, QRect(130, 145, 550, 320)},
    {"information", DialogId::InfoPainel, QRect(225, 190, 345, 220)},
    {"line editor", DialogId::Painel, QRect(7, 110, 780, 386)},
};

TEST_F(DialogFrameTest, At800EveryDialogOpensAtItsOwnCorner)
{
    // The width of 800 selects the fixed corners.
    useScreen(800, 600);
    startProgram();
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        runAndInspect(ui::dialogFrame(c.id, "Painel 1"),
                      [&](kit::TDialog& dialog) { EXPECT_EQ(dialog.geometry(), c.at800); });
    }
}

TEST_F(DialogFrameTest, AtOtherWidthsEveryDialogIsCentredOnTheScreenAtItsSize)
{
    startProgram();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // This test takes the screen as it finds it. At a width of 800 the fixed corners would apply
    // and the centring check would mean nothing, so it stops here.
    ASSERT_NE(screen.width(), 800);
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        runAndInspect(ui::dialogFrame(c.id, "Painel 1"), [&](kit::TDialog& dialog) {
            EXPECT_EQ(dialog.size(), c.at800.size());
            // QRect::center drops half pixels, so an exact match can't be asked for.
            // manhattanLength adds the offsets in x and y, and 2 leaves one pixel for each.
            EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 2);
        });
    }
}

TEST_F(DialogFrameTest, LineEntryDialogStandsInsideItsLineEditor)
{
    struct Case {
        int screen;
        // Whether the position is compared too; at 1024 only the size and the parent are.
        bool fixed;
    };
    for (const Case& c : {Case{800, true}, Case{1024, false}}) {
        SCOPED_TRACE(c.screen);
        // The height is 768 in both cases, so they differ in width alone.
        useScreen(c.screen, 768);
        startProgram();
        runAndInspect(ui::dialogFrame(DialogId::Painel, "Painel 2"), [&](kit::TDialog& editor) {
            const ui::DialogRect editorRect = ui::dialogRect(DialogId::Painel, ui::PVIDEO);
            // The editor is still open here, so it can be the parent of the dialog opened over it.
            runAndInspect(ui::lineEntryFrame(editorRect, "  Adicionar Linhas no Painel 2", &editor),
                          [&](kit::TDialog& entry) {
                              EXPECT_EQ(entry.size(), QSize(670, 336));
                              EXPECT_EQ(entry.parentWidget(), &editor);
                              if (c.fixed) {
                                  // A window's pos is in screen coordinates. From 62, 135 the 670
                                  // by 336 dialog reaches 732, 471, inside the editor, which spans
                                  // 7 to 787 and 110 to 496.
                                  EXPECT_EQ(entry.pos(), QPoint(62, 135));
                              }
                          });
        });
        // The next pass starts the program again on another screen. The window is released first
        // and OWND cleared with it, so the global doesn't keep pointing at the old window.
        m_main.reset();
        ui::OWND = nullptr;
    }
}

TEST_F(DialogFrameTest, SharedPropertiesOfEveryDialog)
{
    startProgram();
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        const ui::DialogFrame frame = ui::dialogFrame(c.id, "Painel 4");
        runAndInspect(frame, [&](kit::TDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), frame.title);
            // These dialogs belong to the main window, unlike the line-entry dialog, whose parent
            // is its editor.
            EXPECT_EQ(dialog.parentWidget(), ui::OWND);
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(dialog.dialogFont(), ui::FNORMAL);
            EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
            EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
            // Being the active modal widget shows that the dialog really runs modally, beyond
            // having its flag set.
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        });
    }
    // dialogFrame alone builds the title, two leading blanks included, so no dialog has to be
    // opened for this check.
    EXPECT_EQ(ui::dialogFrame(DialogId::Painel, "Painel 4").title,
              "  Manutenção em linhas do Painel 4");
}

TEST_F(DialogFrameTest, EndingADialogClosesEveryTableButTheLineEntryDialogsEnd)
{
    startProgram();
    struct Case {
        std::string name;
        DialogId id;
    };
    for (const Case& c : {Case{"information box, which opens none", DialogId::InfoPainel},
                          Case{"set-up", DialogId::ConfiguraPainel}}) {
        SCOPED_TRACE(c.name);
        // Opened anew in each pass, since the end of the previous dialog has closed both tables.
        ASSERT_TRUE(store::ABRECFG().ok());
        ASSERT_TRUE(store::ABREENV().ok());
        // Nothing to inspect: only the opening and the end matter here.
        runAndInspect(ui::dialogFrame(c.id), [](kit::TDialog&) {});
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
    }

    // Starts as false, so the check also fails if the line-entry dialog is never reached.
    bool openAfterEntry = false;
    runAndInspect(ui::dialogFrame(DialogId::Painel, "Painel 1"), [&](kit::TDialog& editor) {
        ASSERT_TRUE(store::ABRECFG().ok());
        runAndInspect(ui::lineEntryFrame(ui::dialogRect(DialogId::Painel, ui::PVIDEO),
                                         "  Adicionar Linhas no Painel 1", &editor),
                      [](kit::TDialog&) {});
        // Read between the two ends: the line-entry dialog has closed, the editor has not.
        openAfterEntry = dbf::workspace().isOpen("CFG");
    });
    EXPECT_TRUE(openAfterEntry) << "the line-entry dialog leaves its editor's tables open";
    EXPECT_FALSE(dbf::workspace().isOpen("CFG")) << "the editor's end closes them";
}

struct BandCase {
    std::string name;
    DialogId id;
    // In the order of the label numbers: blanks[0] belongs to band_blank_1. The second must be the
    // strip above the picture, because the pixel check takes its x from there.
    std::vector<QRect> blanks; // pixels: left, top, width, height
    QRect text;                // empty: no explanation
    QString explanation;
    // Also the object name by which the picture is found.
    QString bitmap;
    QRect picture;
};

TEST_F(DialogFrameTest, HeaderBandsStandWhereTheirDialogsPutThem)
{
    // The strips and the picture fill the band's 60 rows: in the set-up dialog 14 above, 32 of
    // picture and 14 below. A label may reach past its dialog, as 288 + 76 = 364 does in the 345
    // wide date and time dialog, since geometry ignores clipping.
    const BandCase cases[] = {
        {"date and time",
         DialogId::AcertaHora,
         {QRect(0, 0, 240, 60), QRect(240, 0, 116, 6), QRect(240, 54, 116, 6),
          QRect(288, 6, 76, 52)},
         QRect(30, 14, 180, 40),
         QStringLiteral("Este procedimento,\nacerta data e Hora dos Painéis"),
         QStringLiteral("bitmap_relogio"),
         QRect(240, 6, 48, 48)},
        {"clear",
         DialogId::ZerarPainel,
         {QRect(0, 0, 240, 60), QRect(240, 0, 48, 6), QRect(240, 54, 48, 6), QRect(288, 0, 58, 60)},
         QRect(30, 20, 200, 40),
         QStringLiteral("Este procedimento,\napaga o conteúdo dos Painéis"),
         QStringLiteral("bitmap_ok2"),
         QRect(240, 6, 48, 48)},
        {"set-up",
         DialogId::ConfiguraPainel,
         {QRect(0, 0, 240, 60), QRect(240, 0, 316, 14), QRect(240, 46, 316, 14),
          QRect(272, 14, 280, 32)},
         QRect(30, 22, 160, 16),
         QStringLiteral("Configuração dos Painéis"),
         QStringLiteral("bitmap_configura"),
         QRect(240, 14, 32, 32)},
        {"information",
         DialogId::InfoPainel,
         {QRect(0, 0, 240, 60), QRect(240, 0, 116, 6), QRect(240, 54, 116, 6),
          QRect(288, 6, 76, 48)},
         QRect(),
         QString(),
         QStringLiteral("bitmap_software"),
         QRect(240, 6, 48, 48)},
    };
    startProgram();
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        runAndInspect(ui::dialogFrame(c.id), [&](kit::TDialog& dialog) {
            for (std::size_t i = 0; i < c.blanks.size(); ++i) {
                SCOPED_TRACE(i + 1);
                auto* blank =
                    dialog.findChild<kit::TLabel*>(QStringLiteral("band_blank_%1").arg(i + 1));
                // Guards the uses below. A failure leaves this dialog's checks only, and the next
                // case still runs.
                ASSERT_NE(blank, nullptr);
                EXPECT_EQ(blank->geometry(), c.blanks[i]);
                EXPECT_TRUE(blank->text().empty());
                EXPECT_EQ(blank->backgroundColor(), kit::kWhite);
                EXPECT_EQ(blank->textColor(), kit::kBlack);
            }
            auto* text = dialog.findChild<kit::TLabel*>(QStringLiteral("band_text"));
            if (c.text.isNull()) {
                // Without an explanation the label must not exist at all; an empty one would fail.
                EXPECT_EQ(text, nullptr);
            } else {
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->geometry(), c.text);
                EXPECT_EQ(QString::fromStdString(text->text()), c.explanation);
                EXPECT_EQ(text->backgroundColor(), kit::kWhite);
                // The qualified call reads the font that Qt holds for the widget, whatever font
                // member TLabel declares itself.
                EXPECT_TRUE(text->QLabel::font().bold());
            }
            auto* picture = dialog.findChild<kit::TBitmap*>(c.bitmap);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->geometry(), c.picture);

            // Made in the order blank labels, explanation, picture: children
            // stay in the order of their creation.
            std::vector<const QObject*> band;
            for (std::size_t i = 0; i < c.blanks.size(); ++i) {
                band.push_back(
                    dialog.findChild<kit::TLabel*>(QStringLiteral("band_blank_%1").arg(i + 1)));
            }
            // The information box has no text label, so its picture is compared with the last
            // blank label.
            if (text != nullptr) {
                band.push_back(text);
            }
            band.push_back(picture);
            const QObjectList children = dialog.children();
            // Comparing neighbours settles the whole order and lets other children lie between
            // them.
            for (std::size_t i = 1; i < band.size(); ++i) {
                EXPECT_LT(children.indexOf(band[i - 1]), children.indexOf(band[i]))
                    << band[i]->objectName().toStdString();
            }

            // The band is white where the labels are: the top-left corner of
            // the client area and the strip above the picture.
            const QImage shot = dialog.grab().toImage();
            EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
            // With blanks[1] at x 240 this reads pixel 244, 2, inside a strip at least 6 rows
            // high.
            EXPECT_EQ(shot.pixelColor(c.blanks[1].x() + 4, 2), QColor(Qt::white));
        });
    }
}

} // namespace
