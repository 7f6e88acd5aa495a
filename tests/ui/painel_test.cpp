/*
 * Opens the panel line editor on real table files and checks what the operator sees, what the
 * files hold afterwards and what goes out on the port. A typical test calls startProgram, stores
 * lines with writeLines, then passes runEditor a callback that clicks and types while the dialog
 * is open. Message boxes are met by a BoxAnswerer whose answers are queued beforehand, in the
 * order the boxes will appear. Stored results are read back with positionsAndTexts or readLines
 * once runEditor has returned. The later tests make the tables fail: held open elsewhere, a broken
 * index, refused writes, a file that disappears.
 */
#include "tests/ui/painel_fixture.h"

#include "link/pause.h"
#include "platform/dbf/file_io.h"
#include "platform/kit/color.h"
#include "platform/kit/group_box.h"
#include "tests/kit/dialog_helpers.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/pty.h"

#include <QFontInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using paineltest::Editor;
using paineltest::Line;

// A COLORREF keeps red in the low byte, green in the next and blue above it. The odd colour is 158
// + 186 * 256 + 147 * 65536 = 9681566, and navy is 128 * 65536 = 8388608. The grid's pixels are
// compared with these numbers exactly, after toColorRef has turned them into the same form.
constexpr kit::COLORREF kNavy = 8388608;
constexpr kit::COLORREF kWhite = 16777215;
constexpr kit::COLORREF kOddPlace = 9681566;   // RGB(158, 186, 147)
constexpr kit::COLORREF kEvenPlace = 12632256; // RGB(192, 192, 192)
constexpr kit::COLORREF kBelowRows = 14215660; // RGB(236, 233, 216)

// Reads the bytes as UTF-8, so it suits this file's own literals but not the Windows-1252 texts of
// a Line.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The width counts bytes, not characters: UTF-8 text needs one more for each accented letter of
// two bytes. "AÇÃO" is 4 characters in 6 bytes, so filling 85 characters takes a width of 87. A
// text longer than the width would be cut.
std::string padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// Four lines stored out of order; the index shows them 1 .. 4.
const std::vector<Line> kFour = {
    {3, "Fixa", "R", 1, "TERCEIRA"},
    {1, "Subir", "M", 2, "PRIMEIRA"},
    {4, "Piscando", " ", 3, "QUARTA"},
    {2, "Rolar", "L", 0, "SEGUNDA"},
};

// Object name under which runScreen finds the line-entry dialog that both "Nova Linha" and
// "Inserir Linha" open.
const QString kEntryDialog = QStringLiteral("novalinha_dialog");

// Adds ways of reading the grid to the fixture: lineColor and lineHasTextIn look at pixels grabbed
// from the viewport, while rows asks the columns for their contents. Lines are counted from 0 at
// the top of the view, unlike the stored positions, which normally start at 1.
class PainelTest : public paineltest::PainelFixture {
protected:
    // The grid as it is on the screen now.
    static QImage grab(kit::TBrowse* grid) { return grid->viewport()->grab().toImage(); }

    // The background of a data line at its right end, clear of any text.
    static kit::COLORREF lineColor(kit::TBrowse* grid, int line)
    {
        // The point lies 4 pixels in from the right edge and 3 down from the top, which keeps it
        // off the cell frames as well as the text.
        const QRect r = grid->lineRect(line);
        return kit::toColorRef(grab(grid).pixelColor(r.right() - 4, r.top() + 3));
    }

    // Whether some pixel of the line's text cells is drawn in `colour`.
    static bool lineHasTextIn(kit::TBrowse* grid, int line, kit::COLORREF colour)
    {
        // One picture serves the whole scan; grabbing inside the loops would paint the grid again
        // for each pixel.
        const QImage image = grab(grid);
        // Two pixels are dropped on each side to leave out the row's outer frame. The match below
        // is exact, so blended edge pixels of a glyph do not count and at least one pixel must
        // have the full text colour.
        const QRect r = grid->lineRect(line).adjusted(2, 2, -2, -2);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (kit::toColorRef(image.pixelColor(x, y)) == colour)
                    return true;
        return false;
    }

    // The cells of every row of the order, as the grid's columns give them.
    static std::vector<std::vector<std::string>> rows(kit::TBrowse* grid)
    {
        std::vector<std::vector<std::string>> out;
        dbf::Table* t = grid->table();
        // The grid and this walk share one table and so one current record. The record number is
        // kept and gone back to at the end, so that a test can call rows in mid-run without moving
        // the selection under the editor.
        const std::uint32_t saved = t->recNo();
        for (dbf::Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip()) {
            std::vector<std::string> cells;
            // The contents come from the same column functions the grid holds, so padding and line
            // breaks inside a cell are part of what is compared.
            for (const kit::BrowseColumn& c : grid->columns())
                cells.push_back(c.content(*t));
            out.push_back(cells);
        }
        (void)t->goTo(saved);
        return out;
    }
};

TEST_F(PainelTest, OpensWithItsTitleBoxGridGroupAndButtons)
{
    // The dialog's place depends on the screen width: at 800 pixels it stands at a fixed corner,
    // on a wider screen it is centred. Both cases go through all the other checks too.
    struct Case {
        std::string name;
        int width;
        int height;
        bool atCorner;
    };
    const Case cases[] = {
        {"screen of exactly 800 pixels", 800, 600, true},
        {"screen of 1024 pixels", 1024, 768, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The main window of the previous case goes first and the global pointer to it is cleared,
        // so that nothing refers to a deleted window while the screen changes. Only then does
        // startProgram build a new one for the new size.
        m_main.reset();
        ui::OWND = nullptr;
        useScreen(c.width, c.height);
        startProgram();
        const bool opened = runEditor("Painel 3", [&](Editor& e) {
            kit::TDialog& d = *e.dialog;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("  Manutenção em linhas do Painel 3"));
            EXPECT_EQ(d.size(), QSize(780, 386));
            if (c.atCorner) {
                EXPECT_EQ(d.geometry().topLeft(), QPoint(7, 110));
            } else {
                EXPECT_EQ(d.geometry().center(), QRect(0, 0, c.width, c.height).center());
            }
            EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
            EXPECT_EQ(d.parentWidget(), ui::OWND);

            kit::TBrowse* grid = e.grid();
            // An ASSERT inside the callback leaves only the callback, not the test. The lines
            // after runEditor still run, which is why the outcome is checked again there.
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(d.controls().front(), grid) << "the grid is created first";
            EXPECT_EQ(grid->geometry(), QRect(6, 12, 770, 304));
            EXPECT_EQ(QFontInfo(grid->font()).family(), QStringLiteral("Liberation Mono"));
            EXPECT_EQ(d.focusedControl(), grid);
            EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            std::vector<std::pair<std::string, int>> columns;
            for (const kit::BrowseColumn& col : grid->columns())
                columns.emplace_back(col.header, col.width);
            EXPECT_EQ(
                columns,
                (std::vector<std::pair<std::string, int>>{
                    {"Lin ", 30}, {"Comando", 85}, {"V", 15}, {"P", 15}, {"Texto da linha", 300}}));
            // The first row begins right under the header, at y = 20, and the next at 65. The
            // pixel checks in the colour tests rest on these heights.
            EXPECT_EQ(grid->lineRect(0), QRect(0, 20, grid->viewport()->width(), 45))
                << "header 20 pixels, rows 45";

            auto* group = d.findChild<kit::TGroupBox*>(QStringLiteral("controles_group"));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->title(), QStringLiteral(" Controles "));
            EXPECT_EQ(group->geometry(), QRect(10, 324, 756, 50));

            // Expected look of one button. Columns and widths are in units of 2 pixels across:
            // "Enviar Painel" with column 264 and width 63 must come out at x = 528, 126 pixels
            // wide. The vertical place and height are the same for the whole row and are written
            // in pixels in the check.
            struct Button {
                const char* name;
                const char* caption;
                int col;
                int width;
                const char* tooltip;
                bool enabled;
                bool cancel;
            };
            const Button buttons[] = {
                {"nova_linha_button", "Nova Linha", 10, 50,
                 "Adiciona uma nova linha, ao final das linhas existentes.", true, false},
                {"inserir_linha_button", "Inserir Linha", 61, 50,
                 "Insere uma linha, no lugar da linha selecionada, movendo as demais linhas uma "
                 "posição para baixo",
                 true, false},
                {"editar_linha_button", "Editar Linha", 112, 50, "", false, false},
                {"excluir_linha_button", "Excluir Linha", 162, 50, "Exclui a linha selecionada.",
                 true, false},
                {"excluir_tudo_button", "Excluir Tudo", 213, 50, "Exclui todas a linhas do painel.",
                 true, false},
                {"enviar_painel_button", "Enviar Painel", 264, 63, "Enviar dados para o painel.",
                 true, false},
                {"sair_button", "Sair", 328, 50, "", true, true},
            };
            for (const Button& b : buttons) {
                SCOPED_TRACE(b.name);
                kit::TPushButton* button = e.button(b.name);
                // Stops at a missing button, since the checks below go through the pointer; the
                // buttons after it in the table are then not looked at.
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
                EXPECT_EQ(button->geometry(), QRect(b.col * 2, 340, b.width * 2, 24));
                EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tooltip));
                EXPECT_EQ(button->isEnabled(), b.enabled);
                EXPECT_EQ(button->isCancel(), b.cancel);
                EXPECT_FALSE(button->isDefault());
                EXPECT_FALSE(button->autoDefault());
                EXPECT_EQ(button->font().family(), d.font().family());
            }
        });
        EXPECT_TRUE(opened);
        // dbf::workspace() is the one the program itself uses. The fixture's helpers open a table
        // under the same alias "ARQ", but in a local Workspace, so they cannot affect this check.
        EXPECT_FALSE(dbf::workspace().isOpen("ARQ")) << "every table is closed at the end";
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
    }
}

TEST_F(PainelTest, GridShowsTheCellsOfEveryLine)
{
    startProgram();
    std::string longText;
    // Three blocks of 85 and a single "D" make 3 * 85 + 1 = 256 characters. The cell is expected
    // to show three lines of 85, so the last character must not appear.
    for (char c : {'A', 'B', 'C', 'D'})
        longText += std::string(c == 'D' ? 1 : 85, c); // the 256th character is "D"
    // The middle 85 characters are blank. The cell is expected to end after the first block,
    // although the "C" block behind the blanks is stored.
    const std::string gap = std::string(85, 'A') + std::string(85, ' ') + std::string(85, 'C');
    writeLines(2, {
                      {1, "Abrir Centro", " ", 0, "CENTRO"},
                      {2, "Abrir Esquerda", "R", 5, longText},
                      {3, "Hor\xE1rio", " ", 9, gap},
                      {12, "Fixa", "L", 3, "A\xC7\xC3O"},
                  });
    EXPECT_TRUE(runEditor("Painel 2", [&](Editor& e) {
        // Commands are filled to 14 characters, the length of "Abrir Esquerda", and the two
        // opening commands break at their blank: "Abrir", a line break, then "Centro" with two
        // blanks. Positions are right-aligned in 3 characters. The files hold Windows-1252 but the
        // cells are UTF-8, so the byte E1 comes back as "á".
        const std::vector<std::vector<std::string>> expected = {
            {"  1", "Abrir\nCentro  ", " ", "0", padded("CENTRO", 85)},
            {"  2", "Abrir\nEsquerda", "R", "5",
             std::string(85, 'A') + "\n" + std::string(85, 'B') + "\n" + std::string(85, 'C')},
            {"  3", "Horário       ", " ", "9", std::string(85, 'A')},
            {" 12", "Fixa          ", "L", "3", padded("AÇÃO", 85 + 2)},
        };
        EXPECT_EQ(rows(e.grid()), expected);
    }));
}

TEST_F(PainelTest, RowsAreColouredByTheirPlaceAndTheSelectedOneIsWhiteOnHighlight)
{
    startProgram();
    // Positions that do not follow their places: the colour follows the place.
    writeLines(
        4, {{7, "Fixa", " ", 0, "UM"}, {20, "Fixa", " ", 0, "DOIS"}, {30, "Fixa", " ", 0, "TRES"}});
    const kit::COLORREF highlight = kit::GetSysColor(kit::COLOR_HIGHLIGHT);
    EXPECT_TRUE(runEditor("Painel 4", [&](Editor& e) {
        kit::TBrowse* grid = e.grid();
        // The editor opens with the first line selected, so its place colour is hidden until the
        // selection moves on.
        EXPECT_EQ(lineColor(grid, 0), highlight);
        EXPECT_TRUE(lineHasTextIn(grid, 0, kWhite));
        EXPECT_EQ(lineColor(grid, 1), kEvenPlace);
        EXPECT_TRUE(lineHasTextIn(grid, 1, kNavy));
        // This row tells place from position: it is third, hence odd, but its stored position is
        // 30. Colouring by position would give it the even colour.
        EXPECT_EQ(lineColor(grid, 2), kOddPlace);
        EXPECT_TRUE(lineHasTextIn(grid, 2, kNavy));
        EXPECT_EQ(lineColor(grid, 3), kBelowRows);

        // Moving down uncovers the first row's own colour and hides the second's, so both sides of
        // the change are checked.
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(lineColor(grid, 0), kOddPlace) << "first place";
        EXPECT_TRUE(lineHasTextIn(grid, 0, kNavy));
        EXPECT_EQ(lineColor(grid, 1), highlight);

        // The selected row keeps its colours when the grid loses the focus.
        e.button("sair_button")->giveFocus();
        EXPECT_FALSE(grid->hasFocus());
        EXPECT_EQ(lineColor(grid, 1), highlight);
        EXPECT_TRUE(lineHasTextIn(grid, 1, kWhite));

        // Cell frames in the button-shadow colour, the header's included.
        const QImage image = grab(grid);
        // The points follow from the layout: the first column is 30 pixels wide, so x = 29 is its
        // last pixel, with y = 10 in the header and y = 40 in the first row. The header is 20
        // pixels high, so y = 19 is its bottom edge. The text column runs from 145 to 444, and x =
        // 400 falls in it beyond the caption.
        const kit::COLORREF shadow = kit::GetSysColor(kit::COLOR_BTNSHADOW);
        EXPECT_EQ(kit::toColorRef(image.pixelColor(29, 10)), shadow) << "header frame";
        EXPECT_EQ(kit::toColorRef(image.pixelColor(29, 40)), shadow) << "cell frame";
        EXPECT_EQ(kit::toColorRef(image.pixelColor(200, 19)), shadow) << "below the header";
        // Right of "Texto da linha": header background, clear of any glyph.
        EXPECT_EQ(kit::toColorRef(image.pixelColor(400, 10)), kit::GetSysColor(kit::COLOR_BTNFACE))
            << "header background";
    }));
}

TEST_F(PainelTest, AnEmptyListShowsTheHeaderAndTheColourBelowTheRows)
{
    // No lines are written, so the test relies on panel 1 being empty after startProgram.
    startProgram();
    EXPECT_TRUE(runEditor("Painel 1", [&](Editor& e) {
        kit::TBrowse* grid = e.grid();
        const QImage image = grab(grid);
        // Six rows are as many as fit: 20 pixels of header and 6 * 45 of rows make 290, and the
        // grid is 304 high.
        for (int line = 0; line < 6; ++line)
            EXPECT_EQ(lineColor(grid, line), kBelowRows) << line;
        EXPECT_EQ(kit::toColorRef(image.pixelColor(400, 10)), kit::GetSysColor(kit::COLOR_BTNFACE));
    }));
}

TEST_F(PainelTest, DeletingALineAsksAndRenumbersTheRest)
{
    struct Case {
        std::string name;
        QMessageBox::StandardButton answer;
        std::vector<std::pair<int, std::string>> after;
    };
    const Case cases[] = {
        {"Yes", QMessageBox::Yes, {{1, "PRIMEIRA"}, {2, "SEGUNDA"}, {3, "QUARTA"}}},
        {"No", QMessageBox::No, {{1, "PRIMEIRA"}, {2, "SEGUNDA"}, {3, "TERCEIRA"}, {4, "QUARTA"}}},
    };
    startProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLines(5, kFour);
        // Made anew for each case, so its records start empty and index 0 is this case's own
        // question.
        testgui::BoxAnswerer boxes;
        boxes.answer(c.answer);
        EXPECT_TRUE(runEditor("Painel 5", [&](Editor& e) {
            e.clickLine(2);
            ASSERT_EQ(e.grid()->table()->number("posicao"), 3);
            e.click("excluir_linha_button");
            // The click returns only once the question has been answered, so its record can be
            // read straight away. The count is checked before the list is indexed.
            ASSERT_EQ(boxes.records().size(), 1u);
            const testgui::BoxRecord& box = boxes.records()[0];
            EXPECT_EQ(box.icon, QMessageBox::Question);
            EXPECT_EQ(box.title, QStringLiteral(" Atenção"));
            EXPECT_EQ(box.text, QStringLiteral("Confirma exclusão da linha 3 do Painel 5   "));
            EXPECT_EQ(box.buttons, (std::vector<QMessageBox::StandardButton>{QMessageBox::Yes,
                                                                             QMessageBox::No}));
            EXPECT_EQ(box.defaultButton, QMessageBox::No);
            EXPECT_EQ(box.ownerTitle, QStringLiteral("  Manutenção em linhas do Painel 5"));
            // With "Yes", TERCEIRA goes and QUARTA moves from 4 to 3. The record count of 3 shows
            // that the deleted record has really left the file and is not merely marked.
            if (c.answer == QMessageBox::Yes) {
                EXPECT_EQ(e.grid()->table()->number("posicao"), 1) << "first line selected";
                EXPECT_EQ(e.grid()->selectedLine(), 0);
                EXPECT_EQ(e.grid()->table()->recCount(), 3u) << "the table is packed";
            } else {
                EXPECT_EQ(e.grid()->table()->number("posicao"), 3) << "nothing changes";
            }
        }));
        EXPECT_EQ(positionsAndTexts(5), c.after);
    }
}

TEST_F(PainelTest, ALineInsertedEarlierKeepsItsPlaceWhenAnotherIsDeleted)
{
    startProgram();
    // Positions with a gap, a repeat and a 0 left by older copies: deleting
    // puts every line on 1 .. n in the order shown.
    writeLines(6, {{3, "Fixa", " ", 0, "C"},
                   {0, "Fixa", " ", 0, "ZERO"},
                   {3, "Fixa", " ", 0, "D"},
                   {7, "Fixa", " ", 0, "E"},
                   {1, "Fixa", " ", 0, "A"}});
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Yes);
    EXPECT_TRUE(runEditor("Painel 6", [&](Editor& e) {
        e.clickLine(1); // "A"
        e.click("excluir_linha_button");
    }));
    EXPECT_EQ(positionsAndTexts(6), (std::vector<std::pair<int, std::string>>{
                                        {1, "ZERO"}, {2, "C"}, {3, "D"}, {4, "E"}}));
}

TEST_F(PainelTest, DeletingOnAnEmptyListAsksAboutLineZero)
{
    startProgram();
    for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        testgui::BoxAnswerer boxes;
        boxes.answer(answer);
        EXPECT_TRUE(runEditor("Painel 2", [&](Editor& e) {
            e.click("excluir_linha_button");
            ASSERT_EQ(boxes.records().size(), 1u);
            EXPECT_EQ(boxes.records()[0].text,
                      QStringLiteral("Confirma exclusão da linha 0 do Painel 2   "));
        }));
        EXPECT_TRUE(readLines(2).empty());
    }
}

TEST_F(PainelTest, DeletingAllLinesAsksAndEmptiesTheTable)
{
    startProgram();
    for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        writeLines(7, kFour);
        testgui::BoxAnswerer boxes;
        boxes.answer(answer);
        EXPECT_TRUE(runEditor("Painel 7", [&](Editor& e) {
            // Selects the last line first, to show that the whole list goes and not just the part
            // from the selection on.
            e.clickLine(3);
            e.click("excluir_tudo_button");
            ASSERT_EQ(boxes.records().size(), 1u);
            const testgui::BoxRecord& box = boxes.records()[0];
            EXPECT_EQ(box.icon, QMessageBox::Question);
            EXPECT_EQ(box.title, QStringLiteral(" Atenção"));
            EXPECT_EQ(box.text,
                      QStringLiteral("Confirma exclusão de todas as linhas do Painel 7    "));
            EXPECT_EQ(box.defaultButton, QMessageBox::No);
            if (answer == QMessageBox::Yes) {
                EXPECT_EQ(lineColor(e.grid(), 0), kBelowRows);
            }
        }));
        EXPECT_EQ(readLines(7).size(), answer == QMessageBox::Yes ? 0u : 4u);
    }
}

TEST_F(PainelTest, EditarLinhaStaysDisabledWhateverTheOperatorDoes)
{
    startProgram();
    writeLines(1, kFour);
    testgui::BoxAnswerer boxes;
    // Answers are used up in this order, one for each question. Disabled "Editar Linha" asks
    // nothing, so the three belong to the two single deletions and the deletion of all lines;
    // adding a step that asks means adding an answer in its place.
    boxes.answer({QMessageBox::No, QMessageBox::Yes, QMessageBox::No});
    EXPECT_TRUE(runEditor("Painel 1", [&](Editor& e) {
        kit::TPushButton* editar = e.button("editar_linha_button");
        // Used after each kind of action, because enabling can come from several sides: opening,
        // focus moves, grid moves, deletions and the dialog's own refresh.
        auto stillOff = [&](const char* after) { EXPECT_FALSE(editar->isEnabled()) << after; };
        stillOff("opening");
        e.click("editar_linha_button");
        EXPECT_EQ(rows(e.grid()).size(), 4u) << "the click does nothing";
        // The grid and seven buttons make eight controls, so ten Tabs go more than once round. The
        // focused widget is asked for anew each time because every Tab moves it.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(e.dialog->focusWidget(), Qt::Key_Tab);
        stillOff("Tab round the dialog");
        EXPECT_NE(e.dialog->focusedControl(), editar);
        e.clickLine(1);
        QTest::keyClick(e.grid(), Qt::Key_PageDown);
        stillOff("moves in the grid");
        e.click("excluir_linha_button"); // No
        e.click("excluir_linha_button"); // Yes
        e.click("excluir_tudo_button");  // No
        stillOff("deletions");
        // Asks the dialog directly to evaluate its enabling conditions and refresh its controls,
        // in case the actions above did not lead to it.
        e.dialog->applyWhens();
        e.dialog->updateControls();
        stillOff("the dialog's own updates");
    }));
}

TEST_F(PainelTest, SairAndTheCloseBoxEndTheEditorWithEveryTableClosed)
{
    startProgram();
    struct Case {
        std::string name;
        std::function<void(Editor&)> end;
    };
    const Case cases[] = {
        {"Sair", [](Editor& e) { e.click("sair_button"); }},
        {"close box", [](Editor& e) { e.dialog->close(); }},
        {"Esc on the grid", [](Editor& e) { QTest::keyClick(e.grid(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be taken inside the callback: runEditor ends a dialog that is still open, so
        // looking afterwards could not tell whether the operator's action had closed it.
        bool ended = false;
        EXPECT_TRUE(runEditor("Painel 3", [&](Editor& e) {
            // All three tables must be open before the dialog ends; otherwise the checks for
            // closed tables below would prove nothing.
            EXPECT_TRUE(dbf::workspace().isOpen("ARQ"));
            EXPECT_TRUE(dbf::workspace().isOpen("ENV"));
            EXPECT_TRUE(dbf::workspace().isOpen("CFG"));
            c.end(e);
            ended = !e.dialog->isVisible();
        }));
        EXPECT_TRUE(ended);
        EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
    }
}

// Composes a "Fixa" line of one page with the keyboard in the line-entry
// dialog and stores it with a click on "Confirmar".
void composeFixa(kit::TDialog& entry, const char* text)
{
    kittest::key(entry, Qt::Key_Down); // "Fixa"
    // The pause field is passed without typing, so the line is stored with whatever pause the
    // dialog starts with.
    kittest::key(entry, Qt::Key_Tab);  // the pause field
    kittest::key(entry, Qt::Key_Tab);  // the page field
    kittest::type(entry, text);
    kittest::key(entry, Qt::Key_Return);
    auto* confirm = screentest::child<kit::TPushButton>(entry, "confirmar_button");
    // Leaves only this helper when the button is missing. The entry dialog then stays open, and
    // the caller's runScreen has to end it.
    ASSERT_NE(confirm, nullptr);
    kittest::click(confirm);
}

TEST_F(PainelTest, NovaLinhaAppendsAndInserirLinhaInsertsAtTheSelectedLine)
{
    struct Case {
        std::string name;
        const char* button;
        int line; // clicked in the grid before the button
        std::string title;
        std::vector<std::pair<int, std::string>> after;
    };
    const Case cases[] = {
        {"append to 4 lines",
         "nova_linha_button",
         2,
         "  Adicionar Linhas no Painel 5",
         {{1, "PRIMEIRA"}, {2, "SEGUNDA"}, {3, "TERCEIRA"}, {4, "QUARTA"}, {5, "NOVA"}}},
        {"insert at 2 of 4",
         "inserir_linha_button",
         1,
         "  Inserindo linha no Painel 5 posição 2",
         {{1, "PRIMEIRA"}, {2, "NOVA"}, {3, "SEGUNDA"}, {4, "TERCEIRA"}, {5, "QUARTA"}}},
    };
    startProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLines(5, kFour);
        QString title;
        EXPECT_TRUE(runEditor("Painel 5", [&](Editor& e) {
            e.clickLine(c.line);
            // A second runScreen inside the first: the click does not return until the entry
            // dialog has ended, so the entry dialog must be driven by a callback of its own.
            EXPECT_TRUE(screentest::runScreen([&] { e.click(c.button); }, kEntryDialog,
                                              [&](kit::TDialog& entry) {
                                                  title = entry.windowTitle();
                                                  EXPECT_EQ(entry.parentWidget(), e.dialog)
                                                      << "owned by the editor";
                                                  composeFixa(entry, "NOVA");
                                              }));
            // After either button the editor goes back to the top line, not to the new line or the
            // one clicked before.
            EXPECT_EQ(e.grid()->table()->number("posicao"), 1) << "back on the first line";
            EXPECT_EQ(e.grid()->selectedLine(), 0);
            EXPECT_EQ(rows(e.grid()).size(), 5u) << "the grid shows the new line";
        }));
        EXPECT_EQ(title, q(c.title));
        EXPECT_EQ(positionsAndTexts(5), c.after);
    }
}

TEST_F(PainelTest, InserirLinhaOnAnEmptyListStoresPositionOne)
{
    startProgram();
    QString title;
    EXPECT_TRUE(runEditor("Painel 2", [&](Editor& e) {
        // With nothing selected the insertion has to choose position 1 by itself. The append after
        // it must then count that line and store 2.
        EXPECT_TRUE(screentest::runScreen([&] { e.click("inserir_linha_button"); }, kEntryDialog,
                                          [&](kit::TDialog& entry) {
                                              title = entry.windowTitle();
                                              composeFixa(entry, "UM");
                                          }));
        EXPECT_TRUE(
            screentest::runScreen([&] { e.click("nova_linha_button"); }, kEntryDialog,
                                  [&](kit::TDialog& entry) { composeFixa(entry, "DOIS"); }));
    }));
    EXPECT_EQ(title, QStringLiteral("  Inserindo linha no Painel 2 posição 1"));
    EXPECT_EQ(positionsAndTexts(2),
              (std::vector<std::pair<int, std::string>>{{1, "UM"}, {2, "DOIS"}}));
}

// The frame goes out on a pseudo-terminal that stands for COM1.
class PainelSendTest : public PainelTest {
protected:
    void SetUp() override
    {
        // The base part comes first. If the terminal cannot be made, the ASSERT ends SetUp and
        // Google Test skips the test body but still calls TearDown.
        PainelTest::SetUp();
        ASSERT_TRUE(m_pty.ok()) << m_pty.error();
        // Without this, sending would wait for the real pause length.
        lnk::setPauseLengthForTests(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        // The length is set for the whole process, not for this object, so it has to be put back
        // or tests run later would send without pauses.
        lnk::setPauseLengthForTests(lnk::kPauseLength);
        PainelTest::TearDown();
    }

    // Must be declared before m_port, whose initialiser asks it for the name of the slave side;
    // members are built in the order of declaration.
    testsupport::PseudoTerminal m_pty;
    testsupport::ScopedEnv m_port{"LUMORA_COM1", m_pty.slaveName()};
};

TEST_F(PainelSendTest, EnviarPainelSendsThePanelsListToItsAddress)
{
    startProgram();
    writeLines(8, {{2, "Hor\xE1rio", " ", 5, "Hor\xE1rio"}, {1, "Fixa", "L", 9, "HOJE"}});
    // The frame follows posicao, not the stored order, so HOJE comes first. Its effect "L" stands
    // before the text, the text is filled to 12 characters, and its time 9 follows as [P9]. The
    // "Horário" line sends [H] in place of its text. The parts are 4 + 16 + 4 + 3 + 4 + 3 = 34
    // bytes, the number the box must show.
    const std::string frame = "[L8][MLHOJE        ][P9][H][P5][F]";
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(runEditor("Painel 8", [&](Editor& e) {
        // Selects the second line so that the return to the first after sending can be seen.
        e.clickLine(1);
        e.click("enviar_painel_button");
        ASSERT_EQ(boxes.records().size(), 1u);
        EXPECT_EQ(boxes.records()[0].title, QStringLiteral("  Informação "));
        EXPECT_EQ(boxes.records()[0].text, QStringLiteral("  34 bytes Transmitidos   "));
        EXPECT_EQ(m_pty.read(frame.size()), frame);
        EXPECT_EQ(e.grid()->table()->number("posicao"), 1) << "back on the first line";
        EXPECT_EQ(e.grid()->selectedLine(), 0);
        EXPECT_TRUE(e.grid()->hasFocus());
    }));
}

TEST_F(PainelSendTest, ExcluirTudoThenEnviarPainelSendsTheAddressAndTheEndCommand)
{
    startProgram();
    writeLines(3, kFour);
    testgui::BoxAnswerer boxes;
    // "Yes" is for the deletion and "Ok" for the report after sending.
    boxes.answer({QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_TRUE(runEditor("Painel 3", [&](Editor& e) {
        e.click("excluir_tudo_button");
        e.click("enviar_painel_button");
        ASSERT_EQ(boxes.records().size(), 2u);
        // The number is right-aligned in 4 characters, hence three blanks before 7 and two before
        // 34 in the other test. [L3] and [F] make 4 + 3 = 7 bytes.
        EXPECT_EQ(boxes.records()[1].text, QStringLiteral("   7 bytes Transmitidos   "));
        EXPECT_EQ(m_pty.read(7), "[L3][F]");
        // Waits 50 milliseconds for one more byte; an empty result shows that no line of the
        // deleted list follows the end command.
        EXPECT_EQ(m_pty.read(1, std::chrono::milliseconds(50)), "");
    }));
}

// Holds a file open as a table, as another running copy of the program does:
// the engine's locks tell the two workspaces apart as they tell two
// processes apart.
std::unique_ptr<dbf::Workspace> otherCopy(const std::string& path)
{
    // The file stays held for as long as the caller keeps the returned pointer. EXPECT is used
    // because an ASSERT cannot leave a function that returns a value.
    auto other = std::make_unique<dbf::Workspace>();
    EXPECT_TRUE(other->open("HELD", path).ok()) << "the other copy could not open " << path;
    return other;
}

TEST_F(PainelTest, ATableThatCannotBeOpenedIsNamedAndTheEditorDoesNotOpen)
{
    startProgram();
    writeLines(3, kFour);
    const std::string before = storetest::readFile(store::PNL003);
    // The spoiling step is kept as a function, so the file is taken only when its case runs. The
    // send table's message names no panel, while the line table's does.
    struct Case {
        std::string name;
        std::function<std::unique_ptr<dbf::Workspace>()> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"held by another copy", [] { return otherCopy(store::PNL003); },
         "Não foi possível abrir o arquivo ARQUIVOS/ARQ003.DBC do Painel 3.\r\n"
         "O arquivo está em uso por outra cópia do sistema."},
        {"send table held by another copy", [] { return otherCopy(store::D00ENV); },
         "Não foi possível abrir o arquivo ARQUIVOS/ENVIAR.DBC.\r\n"
         "O arquivo está em uso por outra cópia do sistema."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one turn of the loop, which lets go of the file before the next case. The last
        // opening below depends on it, as the editor needs the send table for panel 4 too.
        const std::unique_ptr<dbf::Workspace> other = c.spoil();
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        EXPECT_FALSE(runEditor("Painel 3", [](Editor&) {})) << "the editor does not open";
        ASSERT_EQ(boxes.records().size(), 1u);
        const testgui::BoxRecord& box = boxes.records()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        // Only the beginning is compared, which leaves the box free to say more after the reason.
        EXPECT_TRUE(box.text.startsWith(q(c.text))) << box.text.toStdString();
        // Whichever table fails, none may stay open, or the next attempt would find the program
        // holding its own files.
        EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_EQ(storetest::readFile(store::PNL003), before) << "nothing of the data changes";
    }
    // The program goes on: another panel still opens.
    EXPECT_TRUE(runEditor("Painel 4", [](Editor&) {}));
}

TEST_F(PainelTest, ADamagedIndexIsBuiltAgainAndTheEditorShowsEveryLine)
{
    startProgram();
    writeLines(3, kFour);
    const std::string before = storetest::readFile(store::PNL003);
    // The stream is a temporary and closes at the end of this statement, so the bad contents are
    // on disk before the editor opens.
    std::ofstream(store::INL003, std::ios::binary | std::ios::trunc) << "not an index";
    // Given no answers on purpose: the index must be rebuilt without a box, which the empty record
    // list confirms below.
    testgui::BoxAnswerer boxes;
    EXPECT_TRUE(runEditor("Painel 3", [](Editor& e) {
        const std::vector<std::vector<std::string>> grid = rows(e.grid());
        ASSERT_EQ(grid.size(), 4u);
        for (std::size_t i = 0; i < grid.size(); ++i)
            EXPECT_EQ(grid[i][0], "  " + std::to_string(i + 1));
    }));
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_EQ(storetest::readFile(store::PNL003), before) << "the lines stay as they were";
    EXPECT_EQ(storetest::readFile(store::INL003).size(), 3072u) << "an index of one order again";
}

TEST_F(PainelTest, AFailedWriteIsNamedAndTheListShowsWhatTheFileHolds)
{
    startProgram();
    writeLines(5, kFour);
    testgui::BoxAnswerer boxes;
    // "Yes" confirms the deletion, "Ok" closes the error box that follows it.
    boxes.answer({QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_TRUE(runEditor("Painel 5", [&](Editor& e) {
        e.clickLine(0);
        // The disk refuses every change to the line table from now on.
        dbf::io::setFaultHook([](dbf::io::Op, const std::string& path) {
            // A true result makes the operation fail. The kind of operation is not looked at, and
            // the name is matched without its extension, so other files called ARQ005 are refused
            // too.
            return path.find("ARQ005") != std::string::npos;
        });
        e.click("excluir_linha_button");
        // An empty hook turns the faults off. The hook is global, so leaving it set would spoil
        // the read-back after the editor and the tests that follow.
        dbf::io::setFaultHook({});
        ASSERT_EQ(boxes.records().size(), 2u);
        const testgui::BoxRecord& box = boxes.records()[1];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral(
            "Não foi possível gravar o arquivo ARQUIVOS/ARQ005.DBC do Painel 5.\r\n")))
            << box.text.toStdString();
        // The grid must still have a table after the failure, as rows goes through that pointer.
        ASSERT_NE(e.grid()->table(), nullptr);
        std::vector<std::string> shown;
        for (const auto& row : rows(e.grid()))
            shown.push_back(paineltest::trimmed(row[4]));
        EXPECT_EQ(shown, (std::vector<std::string>{"PRIMEIRA", "SEGUNDA", "TERCEIRA", "QUARTA"}));
        EXPECT_EQ(e.grid()->selectedLine(), 0);
    }));
    EXPECT_EQ(readLines(5).size(), 4u);
}

TEST_F(PainelTest, ALineTableGoneWhileTheEditorIsOpenEndsTheEditorWithBothReasons)
{
    startProgram();
    writeLines(5, kFour);
    testgui::BoxAnswerer boxes;
    // Three boxes in a row: the question, the failed write, then the failed attempt to open the
    // table again.
    boxes.answer({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok});
    bool ended = false;
    EXPECT_TRUE(runEditor("Painel 5", [&](Editor& e) {
        // The table's file is taken away at the first write, which fails.
        dbf::io::setFaultHook([](dbf::io::Op, const std::string& path) {
            // The extension is part of the match here, so only the table file sets this off and
            // not an index of the same name.
            if (path.find("ARQ005.DBC") == std::string::npos)
                return false;
            std::error_code ignored;
            // The hook may be called again after the file has been moved. The rename then fails,
            // and the error code takes that up instead of an exception thrown through the table
            // engine.
            fs::rename(store::PNL005, std::string(store::PNL005) + ".gone", ignored);
            return true;
        });
        e.click("excluir_tudo_button");
        dbf::io::setFaultHook({});
        // Read before the callback ends, since runEditor would close the dialog anyway.
        ended = !e.dialog->isVisible();
    }));
    EXPECT_TRUE(ended) << "the editor ends: there is no list left to show";
    ASSERT_EQ(boxes.records().size(), 3u);
    EXPECT_TRUE(boxes.records()[1].text.startsWith(
        QStringLiteral("Não foi possível gravar o arquivo ARQUIVOS/ARQ005.DBC do Painel 5.\r\n")));
    EXPECT_TRUE(boxes.records()[2].text.startsWith(
        QStringLiteral("Não foi possível abrir o arquivo ARQUIVOS/ARQ005.DBC do Painel 5.\r\n"
                       "O arquivo não foi encontrado.")))
        << boxes.records()[2].text.toStdString();
    EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
    // Puts the file back under its own name before readLines looks for it. This form of rename
    // throws on failure, so the test also fails if the hook never moved the file.
    fs::rename(std::string(store::PNL005) + ".gone", store::PNL005);
    EXPECT_EQ(readLines(5).size(), 4u) << "the lines are still in the file";
}

} // namespace
