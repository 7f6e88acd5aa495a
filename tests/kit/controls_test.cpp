/*
 * Puts each kind of dialog control into a dialog from makeDialog and checks how it looks and how
 * it exchanges values with the variable it is bound to. The combo box, check box and edit field
 * hold a reference to a local variable, so the tests watch that variable to learn when a control
 * writes it: at once for a choice or a click, on losing the focus for the edit field. Simulated
 * keys and clicks run inside runOpen, in a fixed sequence where later steps build on earlier ones.
 * Labels and group boxes are measured without opening the dialog.
 */
#include "platform/kit/check_box.h"
#include "platform/kit/combo_box.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "platform/win/codepage.h"
#include "tests/kit/dialog_helpers.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>

#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kittest::runOpen;

const kit::TFont& boldFont()
{
    static const kit::TFont font("MS Sans Serif", 0, 14, 700);
    return font;
}

std::unique_ptr<kit::TDialog> makeDialog()
{
    // The dialog is given the font's address, so the font is static and outlives each dialog
    // returned.
    static const kit::TFont normal("MS Sans Serif", 0, 14);
    return std::make_unique<kit::TDialog>(0, 0, 336, 670, "  Controles", nullptr, &normal,
                                          kit::DialogStyle::Standard, "controls_dialog");
}

// The first item is a single blank, which is what a binding that matches no item falls back to.
const std::vector<std::string> kCommands = {" ", "Fixa", "Rolar", "Subir", "Descer"};
// More items than a list 90 units high can show.
const std::vector<std::string> kFifteen = {
    " ",           "Fixa",         "Rolar",         "Subir",
    "Descer",      "Abrir Centro", "Abrir Direita", "Abrir Esquerda",
    "Come-Come",   "Piscando",     "Horário",       "Data",
    "Temperatura", "Joga Letra",   "Limpar"};

TEST(ComboBox, TakesItsFirstItemWhenTheBoundValueHasNone)
{
    struct Case {
        const char* name;
        std::string bound;
        std::string shown;
    };
    const Case cases[] = {
        {"empty value", "", " "},
        {"value that is no item", "Piscar", " "},
        {"an item", "Subir", "Subir"},
        {"an item, case matters", "subir", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        // The control writes to its bound variable, so each case works on a copy and the table
        // stays as it is.
        std::string value = c.bound;
        auto* combo =
            new kit::TComboBox(dlg.get(), "command_combo", 20, 15, 70, 90, kCommands, value);
        EXPECT_EQ(combo->currentItem(), c.shown);
        EXPECT_EQ(value, c.shown) << "the binding holds what the list shows";
    }
}

TEST(ComboBox, ChoiceIsInTheBindingBeforeTheValidationRunsAndTheOpenListFitsItsHeight)
{
    auto dlg = makeDialog();
    std::string value;
    std::string seenByValidation;
    auto* combo = new kit::TComboBox(dlg.get(), "command_combo", 20, 15, 70, 90, kFifteen, value);
    combo->useFont(boldFont());
    combo->setTextColor(kit::kNavy);
    // The validation copies the binding as it finds it, which shows whether the choice was stored
    // before it ran.
    combo->setValid([&] {
        seenByValidation = value;
        return true;
    });
    // Gives Tab somewhere to go; leaving the combo box is what sets off its validation.
    auto* next = new kit::TPushButton(dlg.get(), "next", 40, 15, 50, 12, "Sair");
    runOpen(*dlg, [&] {
        ASSERT_EQ(dlg->focusedControl(), combo);
        // The empty binding starts on the blank item, so two steps down pass "Fixa" and stop on
        // "Rolar".
        kittest::key(*dlg, Qt::Key_Down);
        kittest::key(*dlg, Qt::Key_Down);
        EXPECT_EQ(value, "Rolar");
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_EQ(seenByValidation, "Rolar");
        EXPECT_EQ(dlg->focusedControl(), next);

        combo->showPopup();
        // The list lives in a top-level window of its own, so that window is measured rather than
        // the view inside it.
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        // The control is 90 units (180 pixels) high with its list open: the
        // list, frame included, shows fewer than the 15 items and scrolls,
        // also in a style that would open a menu as tall as all the items.
        QScrollBar* scroll = combo->view()->verticalScrollBar();
        // A scroll range above zero means that some items do not fit; it is set once the list has
        // been laid out, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; })) << "the list scrolls";
        // The height given to the constructor covers the closed control and its list together, so
        // the sum of both is held to 180 pixels.
        EXPECT_LE(combo->height() + popup->height(), kit::unitsToPixels(90));
        EXPECT_GE(combo->maxVisibleItems(), 3);
        combo->hidePopup();
    });
    EXPECT_EQ(combo->palette().color(QPalette::ButtonText), kit::toQColor(kit::kNavy));
    EXPECT_EQ(combo->font().bold(), true);
}

TEST(MultiGet, ChangeHandlerSeesTheCountBeforeEachKeyAndAfterPasteAndCut)
{
    auto dlg = makeDialog();
    std::string text;
    auto* memo = new kit::TMultiGet(dlg.get(), "free_text", 63, 15, 310, 25, text);
    std::vector<int> seen;
    // Returning true lets the key take effect; the count is taken inside the handler to show
    // whether the text had already changed.
    memo->setOnChange([&](kit::TMultiGet& field) {
        seen.push_back(field.charCount());
        return true;
    });
    auto* other = new kit::TPushButton(dlg.get(), "other", 100, 15, 50, 12, "Sair");
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text; // typed instead of a key when set
        std::vector<int> counts;
    };
    // Typed keys report the count before they act: after "ab" Enter sees 2, and "c" then sees 4
    // because the break counts as two. Delete sees 4 and leaves "ab"; pasting "xy" reports the new
    // 4, and cutting everything reports 0. Moving the cursor and selecting call nothing, hence the
    // empty lists.
    const std::vector<Step> steps = {
        {"a", Qt::Key_unknown, {}, "a", {0}},
        {"b", Qt::Key_unknown, {}, "b", {1}},
        {"Enter: a line break counts two", Qt::Key_Return, {}, nullptr, {2}},
        {"c", Qt::Key_unknown, {}, "c", {4}},
        {"Backspace", Qt::Key_Backspace, {}, nullptr, {5}},
        {"Left", Qt::Key_Left, {}, nullptr, {}},
        {"Delete (the line break)", Qt::Key_Delete, {}, nullptr, {4}},
        {"paste: after", Qt::Key_V, Qt::ControlModifier, nullptr, {4}},
        {"select all", Qt::Key_A, Qt::ControlModifier, nullptr, {}},
        {"cut: after", Qt::Key_X, Qt::ControlModifier, nullptr, {0}},
        {"paste what was cut", Qt::Key_V, Qt::ControlModifier, nullptr, {4}},
    };
    runOpen(*dlg, [&] {
        // The clipboard is filled before the steps because the first paste takes "xy" from it; the
        // cut then replaces it with "abxy" for the last paste.
        QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
        ASSERT_EQ(dlg->focusedControl(), memo);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // Cleared for each step so that a missing call or an extra one shows up under that
            // step's name.
            seen.clear();
            if (s.text)
                kittest::type(*dlg, s.text);
            else
                kittest::key(*dlg, s.key, s.mods);
            EXPECT_EQ(seen, s.counts);
        }
        EXPECT_EQ(memo->text(), "abxy");
        // Typing into the field changes only the field's own text; the bound string is still empty
        // until Tab moves the focus away.
        kittest::key(*dlg, Qt::Key_Return);
        kittest::type(*dlg, "z");
        EXPECT_EQ(text, "") << "written back only when the focus leaves";
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_EQ(dlg->focusedControl(), other);
        // The break is stored as carriage return and line feed, matching the two characters it
        // adds to the count.
        EXPECT_EQ(text, "abxy\r\nz");
    });
}

TEST(MultiGet, HandlerCanDropAKeyAndReadOnlyTakesNoInput)
{
    auto dlg = makeDialog();
    std::string text = "abc";
    std::string notice = "Aviso legal";
    auto* memo = new kit::TMultiGet(dlg.get(), "free_text", 10, 15, 200, 25, text);
    int calls = 0;
    // The handler refuses its second call only: "x" is call 1, "y" is call 2 and is dropped, "z"
    // is call 3.
    memo->setOnChange([&](kit::TMultiGet&) { return ++calls != 2; });
    auto* readOnly = new kit::TMultiGet(dlg.get(), "notice", 50, 15, 160, 42, notice);
    readOnly->setReadOnlyField(true);
    // Always lets the key through, so if the text stays unchanged, that is due to the read-only
    // setting and not to the handler.
    readOnly->setOnChange([&](kit::TMultiGet&) { return ++calls > 0; });
    runOpen(*dlg, [&] {
        // The cursor is moved to the end so that the typed keys land after "abc".
        memo->moveCursor(QTextCursor::End);
        kittest::type(*dlg, "xyz");
        EXPECT_EQ(memo->text(), "abcxz") << "the second key was dropped";

        // Both handlers share the counter, so it restarts before the read-only field is tried; it
        // must then stay at 0.
        calls = 0;
        kittest::click(readOnly);
        ASSERT_EQ(dlg->focusedControl(), readOnly);
        kittest::type(*dlg, "q");
        kittest::key(*dlg, Qt::Key_Backspace);
        kittest::key(*dlg, Qt::Key_Return);
        EXPECT_EQ(readOnly->text(), "Aviso legal");
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(readOnly->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(readOnly->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(readOnly->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    });
}

TEST(MultiGet, ContextMenuReadsInPortuguese)
{
    auto dlg = makeDialog();
    std::string text = "abc";
    auto* memo = new kit::TMultiGet(dlg.get(), "free_text", 10, 15, 200, 25, text);
    // createStandardContextMenu hands the menu over to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    QStringList captions;
    for (QAction* action : menu->actions()) {
        // A caption may hold a shortcut marker and, after a tab, the key combination; both are
        // removed, so "&Copiar\tCtrl+C" is compared as "Copiar".
        if (!action->isSeparator())
            captions << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    for (const char* expected :
         {"Desfazer", "Refazer", "Recortar", "Copiar", "Colar", "Selecionar tudo"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(expected)))
            << expected << " in " << captions.join(", ").toStdString();
    for (const char* english : {"Undo", "Copy", "Paste"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(english))) << english;
}

TEST(CheckBox, ShowsItsOemCaptionAsTheOperatorReadsIt)
{
    struct Case {
        const char* name;
        std::string oem;   // code page 850 bytes, as the screens pass them
        std::string shown; // UTF-8, as the operator reads it
    };
    // The captions go in as code page 850 bytes and must come out as Unicode: 0x87 is shown as ç
    // and 0xC6 as ã. Blanks at either end are kept.
    const Case cases[] = {
        // Literal bytes, so that the case does not lean on the converter it checks.
        {"accented, literal bytes", "  Comunica\x87\xC6o Serial", "  Comunicação Serial"},
        {"capitals, literal bytes", "\xC7\x90\xB5\x80", "ÃÉÁÇ"},
        {"plain", " Painel 1 ", " Painel 1 "},
        // The screens' own route: a Windows-1252 text through CharToOem.
        {"every accent of the screens", win::ansiToOem(win::utf8ToCp1252("  Endereço TCP-IP Ãé")),
         "  Endereço TCP-IP Ãé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        bool value = false;
        auto* check = new kit::TCheckBox(dlg.get(), "check", 42, 150, 80, 7, c.oem, value);
        EXPECT_EQ(check->text(), QString::fromStdString(c.shown));
    }
}

TEST(CheckBox, ClickStoresTheValueBeforeItsActionRuns)
{
    auto dlg = makeDialog();
    bool serial = true;
    bool tcp = false;
    std::vector<bool> seenByAction;
    kit::TCheckBox* serialBox = nullptr;
    kit::TCheckBox* tcpBox = nullptr;
    // The set-up dialog's pair: a click ticks the clicked box and unticks the other.
    serialBox = new kit::TCheckBox(dlg.get(), "serial", 42, 150, 80, 7, "Serial", serial, [&] {
        // Records the bound value before the action changes it, which shows what the click itself
        // stored.
        seenByAction.push_back(serial);
        serial = true;
        tcp = false;
        // The action changes the variables directly, so the boxes show the new pair only after the
        // dialog reloads its controls.
        dlg->updateControls();
    });
    tcpBox = new kit::TCheckBox(dlg.get(), "tcp", 78, 150, 80, 7, "TCP", tcp, [&] {
        seenByAction.push_back(tcp);
        serial = false;
        tcp = true;
        dlg->updateControls();
    });
    runOpen(*dlg, [&] {
        EXPECT_TRUE(serialBox->isChecked());
        kittest::click(tcpBox);
        EXPECT_TRUE(tcpBox->isChecked());
        EXPECT_FALSE(serialBox->isChecked());
        kittest::click(tcpBox); // already ticked: the click unticks, the action ticks again
        EXPECT_TRUE(tcpBox->isChecked());
        // Space acts on the control with the focus, which is the TCP box after the clicks above.
        kittest::key(*dlg, Qt::Key_Space);
        EXPECT_TRUE(tcpBox->isChecked());
        kittest::click(serialBox);
        EXPECT_TRUE(serial);
        EXPECT_FALSE(tcp);
        EXPECT_FALSE(tcpBox->isChecked());
    });
    // Clicking TCP stores true; the second click and Space each untick it first and store false;
    // clicking Serial, which was off by then, stores true.
    EXPECT_EQ(seenByAction, (std::vector<bool>{true, false, false, true}));
}

TEST(PushButton, ActsOnClickSpaceAndEnterButNotWhenDisabled)
{
    auto dlg = makeDialog();
    int actions = 0;
    auto* button = new kit::TPushButton(dlg.get(), "send", 170, 264, 63, 12, "Enviar Painel",
                                        [&] { ++actions; });
    button->setToolTipText("Enviar dados para o painel.");
    auto* disabled = new kit::TPushButton(dlg.get(), "edit", 170, 112, 50, 12, "Editar Linha",
                                          [&] { ++actions; });
    disabled->setEnabled(false);
    runOpen(*dlg, [&] {
        // The keys below are sent to whichever control has the focus, so the button must have it
        // from the start.
        ASSERT_EQ(dlg->focusedControl(), button);
        kittest::click(button);
        kittest::key(*dlg, Qt::Key_Space);
        kittest::key(*dlg, Qt::Key_Return);
        kittest::key(*dlg, Qt::Key_Enter);
        // One action each for the click, Space, Return and the keypad's Enter, which is a separate
        // key code.
        EXPECT_EQ(actions, 4);
        kittest::click(disabled);
        EXPECT_EQ(actions, 4);
        // Clicking a disabled button must neither run its action nor take the focus away.
        EXPECT_EQ(dlg->focusedControl(), button);
    });
    EXPECT_EQ(button->toolTip(), QString("Enviar dados para o painel."));
    // The button is not the dialog's default, so Enter works through its focus and not through
    // Qt's default-button handling.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
}

TEST(Label, FitsItsTextOrWrapsInsideItsSize)
{
    auto dlg = makeDialog();
    auto* fits =
        new kit::TLabel(dlg.get(), "fits", 12, 15, "Composição do texto para enviar ao Painel");
    // A size of 90 by 20 units becomes 180 by 40 pixels, two pixels to a unit.
    auto* sized = new kit::TLabel(dlg.get(), "sized", 7, 15,
                                  "Este procedimento,\r\nacerta data e Hora dos Painéis", 90, 20);
    const QFontMetrics metrics(fits->font());
    // QLabel's own text() is called by its full name because TLabel has a text() that returns a
    // standard string. The width may exceed the text by up to 4 pixels.
    EXPECT_GE(fits->width(), metrics.horizontalAdvance(fits->QLabel::text()));
    EXPECT_LE(fits->width(), metrics.horizontalAdvance(fits->QLabel::text()) + 4);
    EXPECT_EQ(fits->height(), fits->sizeHint().height());
    EXPECT_EQ(sized->size(), QSize(180, 40));
    // The carriage return is dropped: a break given as two characters is kept as a single line
    // feed.
    EXPECT_EQ(sized->text(), "Este procedimento,\nacerta data e Hora dos Painéis");
    EXPECT_FALSE(fits->focusPolicy() & Qt::TabFocus);
}

TEST(Label, WidensToItsOneLineTextButNeverNarrows)
{
    auto dlg = makeDialog();
    auto* narrow = new kit::TLabel(dlg.get(), "narrow", 10, 5,
                                   "Sistema Gerenciador de Painel Eletronico", 30, 7);
    // Starts with 120 pixels, more than its short text needs, so widening must leave it alone.
    auto* wide = new kit::TLabel(dlg.get(), "wide", 20, 5, "Porta", 60, 7);
    narrow->widenToText();
    wide->widenToText();
    const QFontMetrics metrics(narrow->font());
    EXPECT_GE(narrow->width(), metrics.horizontalAdvance(narrow->QLabel::text()));
    EXPECT_EQ(narrow->height(), 14);
    // The constructor takes the row first: row 10 and column 5 become y = 20 and x = 10, and
    // widening keeps that corner in place.
    EXPECT_EQ(narrow->pos(), QPoint(10, 20));
    EXPECT_EQ(wide->size(), QSize(120, 14));
    // At its new width the text takes one line: the whole of it is in sight.
    // (The laid-out line may round its fractional height up by a pixel.)
    EXPECT_LT(narrow->heightForWidth(narrow->width()), 2 * metrics.height());
}

// Read off a grab of the box: the caption's glyphs give where the caption
// stands, the palette's shadow colour where the frame's line is.
TEST(GroupBox, CaptionCutsIntoTheTopLineAtItsVerticalMiddle)
{
    struct Case {
        std::string_view name;
        std::string caption;
    };
    const Case cases[] = {{"with a caption", " Controles "}, {"without a caption", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        auto* box = new kit::TGroupBox(dlg.get(), "group", 10, 20, 50, 160, c.caption);
        // The arguments are top, left, bottom and right in units: x = 20 * 2 = 40, y = 10 * 2 =
        // 20, width (160 - 20) * 2 = 280 and height (50 - 10) * 2 = 80.
        EXPECT_EQ(box->geometry(), QRect(40, 20, 280, 80)) << "the rectangle as given";
        const QImage image = box->grab().toImage();
        ASSERT_EQ(image.size(), box->size());
        const QRgb line = box->palette().color(QPalette::Mid).rgb();
        const QRgb light = box->palette().color(QPalette::Light).rgb();
        // The pixel in the middle of the box serves as the sample of the plain background.
        const QRgb inside = image.pixel(box->width() / 2, box->height() / 2);
        // If the line had the background's colour, the searches below could not tell the two
        // apart.
        ASSERT_NE(line, inside);
        auto isLine = [&](int x, int y) { return image.pixel(x, y) == line; };

        // The rows the caption's glyphs take, and the columns.
        int glyphTop = image.height(), glyphBottom = -1, glyphLeft = image.width(), glyphRight = -1;
        // Only the upper half is searched, and two columns at each side are skipped, to stay clear
        // of the frame's other edges.
        for (int y = 0; y < image.height() / 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Any pixel that is neither background nor one of the two frame colours counts as
                // caption, including the softened edges of letters.
                if (pixel != inside && pixel != line && pixel != light) {
                    glyphTop = std::min(glyphTop, y);
                    glyphBottom = std::max(glyphBottom, y);
                    glyphLeft = std::min(glyphLeft, x);
                    glyphRight = std::max(glyphRight, x);
                }
            }
        }
        // The top line is the first row of the left line.
        int top = 0;
        // The left line is followed down from the top of the image; the first row where it appears
        // is the row of the top line.
        while (top < image.height() && !isLine(0, top))
            ++top;
        ASSERT_LT(top, image.height() / 2) << "the frame has a top line";
        EXPECT_TRUE(isLine(0, image.height() - 2)) << "down to the bottom";
        EXPECT_TRUE(isLine(box->width() - 2, top)) << "and across to the right";
        EXPECT_TRUE(isLine(2, top));

        if (c.caption.empty()) {
            EXPECT_EQ(glyphBottom, -1) << "nothing drawn above the line";
            for (int x = 0; x < box->width() - 1; ++x)
                EXPECT_TRUE(isLine(x, top)) << x;
            // With no caption the line still sits half a text height down, so boxes with and
            // without captions line up side by side.
            EXPECT_EQ(top, box->fontMetrics().height() / 2)
                << "where a caption would cut it, as in the boxes beside it";
            // The remaining checks measure from the glyphs, and here there are none: glyphBottom
            // is still -1.
            continue;
        }
        ASSERT_GE(glyphBottom, 0) << "the caption is drawn";
        EXPECT_LT(glyphTop, top) << "the caption stands above the line";
        EXPECT_GT(glyphBottom, top) << "and below it: the line runs through it";
        // The two-pixel tolerance is needed because the rows measured are those of the drawn
        // letters, not of the font's full height.
        EXPECT_LE(std::abs((glyphTop + glyphBottom) / 2 - top), 2) << "at its vertical middle";
        // The caption's blanks break the line too; beyond them the line runs on.
        const int blank = box->fontMetrics().horizontalAdvance(QChar(' '));
        // Two pixels outside the letters is still within the caption's own blanks, so the line
        // must be interrupted there.
        EXPECT_FALSE(isLine(glyphLeft - 2, top));
        EXPECT_FALSE(isLine(glyphRight + 2, top));
        // One blank's width and two pixels further out, the gap has ended and the line is back;
        // the right side allows one pixel more.
        EXPECT_TRUE(isLine(glyphLeft - blank - 2, top));
        EXPECT_TRUE(isLine(glyphRight + blank + 3, top));
        // From there the line has to continue unbroken up to the column before the last.
        for (int x = glyphRight + blank + 3; x < box->width() - 1; ++x)
            EXPECT_TRUE(isLine(x, top)) << x;
    }
}

} // namespace
