#include "tests/kit/dialog_helpers.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/ui/lmr_fixture.h"
#include "tests/ui/painel_fixture.h"
#include "tests/ui/screen_fixture.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/browse.h"
#include "platform/kit/combo_box.h"
#include "platform/kit/dialog.h"
#include "platform/kit/label.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "platform/kit/settings.h"
#include "store/data_files.h"
#include "ui/dialog_frame.h"
#include "ui/editor_context.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/novalinha.h"
#include "ui/voget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Stored lines as the table file holds them (texto in Windows-1252, blank
// padded).
using storetest::Line;

std::string padded(std::string text, std::size_t width)
{
    // Resize fills with blanks but also cuts a longer text. padded("Fixa", 14) gives the four
    // letters and ten blanks, which is how a 14-wide field comes back from the table.
    text.resize(width, ' ');
    return text;
}

// The line-entry dialog's objectName, by which the screen fixture waits
// for it.
const QString kEntryDialog = QStringLiteral("novalinha_dialog");

// The line editor as the line-entry dialog finds it: its dialog on the
// screen with a grid over the line table of "Painel 3", the data files made
// and the program's settings and fonts in place. Each test opens the entry
// dialog with NOVALINHA and drives it from inside its modal loop.
class LineEntry : public lmrtest::WorkingFolder {
protected:
    void SetUp() override
    {
        // The base class comes first because the data files made below have to land in the test's
        // own folder.
        lmrtest::WorkingFolder::SetUp();
        kit::setDateFormat("dd/mm/yyyy");
        kit::setEpoch(1930);
        kit::setConfirm(true);
        dbf::workspace().setDeletedHidden(true);
        ASSERT_TRUE(store::VERARQ().ok());
        ui::PFONTES();
    }

    void TearDown() override
    {
        // The fault hook goes first: a test that stopped at a failed ASSERT may have left it
        // installed, and it would then act on the closing of the tables and on later tests.
        dbf::io::setFaultHook({});
        // The dialog holds a grid over ARQ, so it is destroyed before the tables are closed under
        // it.
        m_editorDialog.reset();
        (void)dbf::workspace().closeAll();
        lmrtest::WorkingFolder::TearDown();
    }

    // Lines "L1" .. "Ln" at positions 1 .. n, before the editor opens.
    static void seedCount(int n)
    {
        // Each line is a "Fixa" with a blank effect and no pause, and its text names its original
        // position. After a renumbering, "L2" at position 3 therefore shows which line moved.
        std::vector<storetest::Line> lines;
        for (int i = 1; i <= n; ++i)
            lines.push_back({i, "Fixa", " ", 0, "L" + std::to_string(i)});
        storetest::addLines(3, lines);
    }

    // The editor's part: ARQ open with its index, its dialog and grid shown.
    void openEditor(long pageWidth = 12)
    {
        // The width is read here from the current primary screen, so a test that wants another
        // screen must call useScreen() before openEditor().
        ui::PVIDEO = QGuiApplication::primaryScreen()->geometry().width();
        ASSERT_TRUE(dbf::workspace().open("ARQ", store::PNL003).ok());
        ASSERT_TRUE(dbf::workspace().table("ARQ")->attachIndex(store::INL003).ok());
        ASSERT_TRUE(dbf::workspace().table("ARQ")->goTop().ok());
        m_editor.QUALPAINEL = "Painel 3";
        m_editor.rect = ui::dialogRect(ui::DialogId::Painel, ui::PVIDEO);
        // The number of characters in one page of text. It must be set before the entry dialog
        // opens; with 12, a page typed as "ABCDEFG" is filled up with five blanks.
        m_editor.send.CTAMBYTES = pageWidth;
        m_editorDialog = std::make_unique<kit::TDialog>(
            m_editor.rect.LI, m_editor.rect.CI, m_editor.rect.LF, m_editor.rect.CF,
            "  Manutenção em linhas do Painel 3", nullptr, ui::FNORMAL);
        // The context gets a plain pointer. Ownership stays with m_editorDialog, which must
        // outlive every run of the entry dialog.
        m_editor.OPAINEL = m_editorDialog.get();
        auto* grid = new kit::TBrowse(m_editorDialog.get(), "olbx", 6, 3, 385, 152, "ARQ");
        grid->addColumn({"Lin ", 30, [](const dbf::Table& t) {
                             return std::to_string(int(t.number("posicao")));
                         }});
        m_editor.OLBX = grid;
        m_editorDialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editorDialog.get()));
    }

    void append() { m_editor.XINSERIR = false; }
    void insertAt(int position)
    {
        // Both fields matter for an insert: the flag selects the mode and NOVAINSERT gives the
        // position the new line takes. append() leaves NOVAINSERT as it was.
        m_editor.XINSERIR = true;
        m_editor.NOVAINSERT = position;
    }

    // Opens the line-entry dialog and drives it (see screentest::runScreen).
    void runEntry(const std::function<void(kit::TDialog&)>& drive)
    {
        // Blocks until the entry dialog has closed. Locals captured by reference in the callback
        // are therefore still alive while it runs, and their values can be checked after this
        // returns.
        EXPECT_TRUE(screentest::runScreen([&] { ui::NOVALINHA(m_editor); }, kEntryDialog,
                                          [&](kit::TDialog& dialog) {
                                              // The helpers below reach the dialog through this
                                              // pointer, so they work only from inside the
                                              // callback. It is cleared afterwards because the
                                              // dialog belongs to that one run.
                                              m_dialog = &dialog;
                                              drive(dialog);
                                          }));
        m_dialog = nullptr;
    }

    template <class T>
    T* control(const char* name) const
    {
        // The name and the type must both match. A missing control is reported with its name, but
        // null is still returned, since a function with a result cannot use ASSERT; callers use
        // the pointer unchecked.
        T* c = m_dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // An empty string means that no control has the focus, so a comparison with a control's name
    // fails with a readable message instead of crashing.
    [[nodiscard]] std::string focusedName() const
    {
        kit::TControl* c = m_dialog->focusedControl();
        return c ? c->widget()->objectName().toStdString() : std::string();
    }

    // The keys go to the open entry dialog's focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        kittest::key(*m_dialog, k, mods);
    }

    void type(const std::string& text) { kittest::type(*m_dialog, text.c_str()); }

    static void click(QWidget* widget) { kittest::click(widget); }

    // The list has the focus: Home, then Down to the item, as the keyboard
    // chooses in a closed drop-down list.
    void chooseByKeys(const std::string& item)
    {
        auto* list = dynamic_cast<kit::TComboBox*>(m_dialog->focusedControl());
        // A failed ASSERT leaves only this helper, not the test that called it. The steps after it
        // still run and may report follow-on failures, so the first message is the one to read.
        ASSERT_NE(list, nullptr) << focusedName();
        // The item's index is also the number of Down presses after Home: "Horário" stands at
        // index 10 and takes ten. An unknown item gives -1, which the next check stops.
        const int index = list->findText(QString::fromStdString(item));
        ASSERT_GE(index, 0) << item;
        key(Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            key(Qt::Key_Down);
        ASSERT_EQ(list->currentItem(), item);
    }

    // The command list has the focus: choose `command` and Tab on.
    void command(const std::string& name)
    {
        // Checked first because the keys go to whatever has the focus; with another control
        // focused they would change the wrong field.
        ASSERT_EQ(focusedName(), "comando_list");
        chooseByKeys(name);
        // Leaving the list by key is what applies the command's input mode. Without this Tab the
        // command is chosen, but the fields stay as they were.
        key(Qt::Key_Tab);
    }

    // Opens the list with the mouse and clicks the item.
    void chooseByMouse(kit::TComboBox* list, const std::string& item)
    {
        click(list);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
        // The list takes no click within a double-click time of opening: it
        // would be the release of the click that opened it.
        QElapsedTimer open;
        open.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return open.elapsed() > QApplication::doubleClickInterval(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex index =
            view->model()->index(list->findText(QString::fromStdString(item)), 0);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        // The pointer over the item makes it the list's current one, as it
        // follows the mouse; the release of the click then chooses it.
        QTest::mouseMove(view->viewport(), at);
        // The click must wait until the list has followed the pointer, since the release takes the
        // current item. Clicking earlier could choose the item that was current before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentIndex() == index; }, 5000));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 5000));
        ASSERT_EQ(list->currentItem(), item);
    }

    void confirm() { click(control<kit::TPushButton>("confirmar_button")); }

    // The line table read back through its index after the editor's tables
    // are closed, as another opening would find it.
    std::vector<Line> storedLines()
    {
        (void)dbf::workspace().closeAll();
        // A separate workspace opens the files afresh, so the result comes from the disk and not
        // from state held by the editor's tables. After this call ARQ is closed in the shared
        // workspace, so a test must do its checks on the open table first.
        dbf::Workspace other;
        other.setDeletedHidden(true);
        EXPECT_TRUE(other.open("ARQ", store::PNL003).ok());
        dbf::Table* t = other.table("ARQ");
        std::vector<Line> lines;
        if (t == nullptr)
            return lines;
        EXPECT_TRUE(t->attachIndex(store::INL003).ok());
        EXPECT_EQ(t->recCount(), t->keyCount()) << "no deleted record stays behind";
        // The walk follows the attached index, so the lines come in list order and not in the
        // order they were written. Tests rely on this when they compare element i with position i
        // + 1.
        for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
            lines.push_back({int(t->number("posicao")), t->text("comando"), t->text("efeito"),
                             int(t->number("tempo")), t->text("texto")});
        }
        return lines;
    }

    // Shared by all runs within a test, so the mode set by append() or insertAt() holds until it
    // is changed.
    ui::EditorContext m_editor;
    std::unique_ptr<kit::TDialog> m_editorDialog;
    kit::TDialog* m_dialog = nullptr;
};

TEST_F(LineEntry, OpensWithItsFifteenControlsInTheirOrderAndTheEntryStateFresh)
{
    openEditor();
    append();
    runEntry([&](kit::TDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("  Adicionar Linhas no Painel 3"));
        EXPECT_EQ(dialog.size(), QSize(670, 336));
        // The entry dialog must belong to the editor's dialog and not stand as a window of its
        // own.
        EXPECT_EQ(dialog.parentWidget(), m_editorDialog.get());

        // The order is part of the check, because it is the order of creation and Tab follows it.
        // Moving a control in the dialog changes both.
        const std::vector<std::string> expected = {
            "comando_box",      "comando_label",    "velocidade_label", "comando_list",
            "velocidade_list",  "pausa_label",      "pausa_get",        "texto_box",
            "composicao_label", "texto_edit",       "pagina_get",       "contador_label",
            "botoes_box",       "confirmar_button", "sair_button"};
        std::vector<std::string> names;
        for (kit::TControl* c : dialog.controls())
            names.push_back(c->widget()->objectName().toStdString());
        EXPECT_EQ(names, expected);

        auto* commands = control<kit::TComboBox>("comando_list");
        auto* speeds = control<kit::TComboBox>("velocidade_list");
        EXPECT_EQ(commands->count(), 15);
        EXPECT_EQ(commands->itemText(0), QStringLiteral(" "));
        EXPECT_EQ(commands->itemText(10), QStringLiteral("Horário"));
        EXPECT_EQ(commands->itemText(14), QStringLiteral("Limpar"));
        EXPECT_EQ(commands->currentItem(), " ");
        EXPECT_EQ(speeds->count(), 4);
        EXPECT_EQ(speeds->itemText(1), QStringLiteral("Velocidade Rápida"));
        EXPECT_EQ(speeds->currentItem(), " ");
        EXPECT_TRUE(speeds->isEnabled());

        auto* pause = control<ui::VoTget>("pausa_get");
        EXPECT_EQ(pause->text().trimmed(), QStringLiteral("0"));
        EXPECT_TRUE(pause->isEnabled());
        auto* text = control<kit::TMultiGet>("texto_edit");
        EXPECT_TRUE(text->toPlainText().isEmpty());
        EXPECT_FALSE(text->isEnabled());
        auto* page = control<ui::VoTget>("pagina_get");
        EXPECT_FALSE(page->isEnabled());
        EXPECT_TRUE(page->isVisible()) << "visible on a screen that is not 800 pixels wide";
        // Before any key the counter is a bare "0"; after the first one it shows a number
        // right-aligned in ten columns.
        EXPECT_EQ(control<kit::TLabel>("contador_label")->text(), "0");
        EXPECT_EQ(control<kit::TLabel>("composicao_label")->text(),
                  "Composição do texto para enviar ao Painel");
        EXPECT_EQ(control<kit::TLabel>("pausa_label")->text(), "Tempo de Pausa");

        // Tab follows the order of creation among the usable controls.
        EXPECT_EQ(focusedName(), "comando_list");
        std::vector<std::string> tabs;
        // Three steps are enough: from the command list to the pause, on to the page field, and
        // then one more Tab that has to stay there because the page is blank.
        for (int i = 0; i < 3; ++i) {
            key(Qt::Key_Tab);
            tabs.push_back(focusedName());
        }
        // The blank command disables the speed list as the focus leaves, and
        // the page field refuses an all-blank page.
        EXPECT_EQ(tabs, (std::vector<std::string>{"pausa_get", "pagina_get", "pagina_get"}));
    });
}

// On a screen exactly 800 pixels wide the dialog stands at its fixed place
// and the page field appears only with a command that takes pages.
TEST_F(LineEntry, AtExactly800PixelsThePageFieldIsHiddenUntilACommandShowsIt)
{
    // Must come before openEditor(), which copies the screen width into the program's setting.
    useScreen(800, 600);
    openEditor();
    append();
    runEntry([&](kit::TDialog& dialog) {
        EXPECT_EQ(dialog.geometry(), QRect(62, 135, 670, 336));
        auto* page = control<ui::VoTget>("pagina_get");
        EXPECT_FALSE(page->isVisible());
        EXPECT_FALSE(page->isEnabled());
        command("Rolar");
        // "Rolar" takes free text instead of pages, so the page field stays hidden even though a
        // command has been chosen.
        EXPECT_FALSE(page->isVisible());
        // With "Rolar" the focus went to the speed list, so one step back reaches the command
        // list.
        key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(focusedName(), "comando_list");
        command("Subir");
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(page->isEnabled());
    });
}

TEST_F(LineEntry, TabVisitsTheUsableControlsInOrderOfCreation)
{
    openEditor();
    append();
    runEntry([&](kit::TDialog&) {
        command("Rolar");
        std::vector<std::string> tabs{focusedName()};
        // "Rolar" disables the pause and the page field, so Tab passes over both. Five steps go
        // round past the last button to the command list and on to the speed list, which stays
        // enabled because the command is unchanged.
        for (int i = 0; i < 5; ++i) {
            key(Qt::Key_Tab);
            tabs.push_back(focusedName());
        }
        EXPECT_EQ(tabs,
                  (std::vector<std::string>{"velocidade_list", "texto_edit", "confirmar_button",
                                            "sair_button", "comando_list", "velocidade_list"}));
    });
}

struct ModeCase {
    std::string_view name;
    std::string command;
    bool speed;
    bool pause;
    bool freeText;
    bool page;
    // Kept apart from `page` because a field can be visible yet disabled: "Come-Come" shows the
    // page field but takes no input in it.
    bool pageShown;
    std::string text; // what the free-text field shows after "x" was composed
};

TEST_F(LineEntry, EachCommandSetsItsInputMode)
{
    // Three patterns run through the table. The moving commands "Rolar", "Subir" and "Descer" have
    // a speed, "Rolar" alone opens the free text, and five commands fill the text with their own
    // name. The pause is off for "Rolar", "Come-Come" and "Limpar".
    const std::vector<ModeCase> cases = {
        {"scroll", "Rolar", true, false, true, false, false, ""},
        {"up", "Subir", true, true, false, true, true, ""},
        {"down", "Descer", true, true, false, true, true, ""},
        {"pacman", "Come-Come", false, false, false, false, true, "Come-Come"},
        {"clear", "Limpar", false, false, false, false, true, "Limpar"},
        {"time", "Horário", false, true, false, false, true, "Horário"},
        {"date", "Data", false, true, false, false, true, "Data"},
        {"temperature", "Temperatura", false, true, false, false, true, "Temperatura"},
        {"fixed", "Fixa", false, true, false, true, true, ""},
        {"blank", " ", false, true, false, true, true, ""},
        {"open centre", "Abrir Centro", false, true, false, true, true, ""},
        {"blink", "Piscando", false, true, false, true, true, ""},
        {"drop letter", "Joga Letra", false, true, false, true, true, ""},
    };
    openEditor();
    append();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // Every case gets a dialog of its own, so no mode or text is carried over from the case
        // before. Nothing is confirmed, so no line is added.
        runEntry([&](kit::TDialog&) {
            command(c.command);
            EXPECT_EQ(control<kit::TComboBox>("velocidade_list")->isEnabled(), c.speed);
            EXPECT_EQ(control<ui::VoTget>("pausa_get")->isEnabled(), c.pause);
            EXPECT_EQ(control<kit::TMultiGet>("texto_edit")->isEnabled(), c.freeText);
            EXPECT_TRUE(control<kit::TMultiGet>("texto_edit")->isVisible());
            EXPECT_EQ(control<ui::VoTget>("pagina_get")->isEnabled(), c.page);
            EXPECT_EQ(control<ui::VoTget>("pagina_get")->isVisible(), c.pageShown);
            EXPECT_EQ(control<kit::TMultiGet>("texto_edit")->toPlainText().toStdString(), c.text);
        });
    }
}

TEST_F(LineEntry, PagesOfTheWidthComposeTheTextWithTheirBlanks)
{
    openEditor(12);
    append();
    testgui::BoxAnswerer boxes;
    runEntry([&](kit::TDialog&) {
        command("Fixa");
        // "Fixa" has no speed, so Tab from the command list lands on the pause.
        ASSERT_EQ(focusedName(), "pausa_get");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), "pagina_get");
        // An all-blank page is refused without a word; the focus stays.
        key(Qt::Key_Return);
        EXPECT_EQ(focusedName(), "pagina_get");
        type("ABCDEFG");
        key(Qt::Key_Return);
        EXPECT_EQ(focusedName(), "pagina_get");
        // Entering a page moves it to the text and leaves twelve blanks for the next one, with the
        // focus still in the field.
        EXPECT_EQ(control<ui::VoTget>("pagina_get")->text(), QString(12, ' '));
        type("UVWXYZ");
        // Tab enters a page just as Return does, and the focus stays as long as pages are being
        // typed.
        key(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), "pagina_get");
        // Two pages of twelve: seven letters with five blanks, then six letters with six blanks,
        // 24 characters in all. The blanks must stay, or the second page would slide into the
        // first.
        EXPECT_EQ(control<kit::TMultiGet>("texto_edit")->toPlainText(),
                  QStringLiteral("ABCDEFG     UVWXYZ      "));
        // Typed but not entered: not part of the text.
        type("NOT");
        confirm();
    });
    // The text holds two pages, so confirming asks no question about an empty message.
    EXPECT_TRUE(boxes.records().empty());
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].posicao, 1);
    EXPECT_EQ(lines[0].comando, padded("Fixa", 14));
    // The 24 composed characters are followed by 232 blanks up to the field's width of 256.
    EXPECT_EQ(lines[0].texto, padded("ABCDEFG     UVWXYZ      ", 256));
}

TEST_F(LineEntry, DataThenFixaKeepsDataInFrontOfThePages)
{
    openEditor(12);
    append();
    runEntry([&](kit::TDialog&) {
        // Choosing "Data" writes the word "Data" into the text, and the later change to "Fixa"
        // does not take it out again.
        command("Data");
        key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(focusedName(), "comando_list");
        command("Fixa");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), "pagina_get");
        type("HOJE");
        key(Qt::Key_Return);
        confirm();
    });
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].comando, padded("Fixa", 14));
    // Four letters from the command and one page of twelve, "HOJE" with eight blanks, make 16
    // characters before the padding.
    EXPECT_EQ(lines[0].texto, padded("DataHOJE        ", 256));
}

// Chosen with the mouse and confirmed at once with the mouse: the list is
// never left by a key, so its input mode is not applied and the text stays
// empty; the question comes, both ways.
TEST_F(LineEntry, CommandChosenAndConfirmedWithTheMouseAsksAboutTheEmptyText)
{
    openEditor();
    append();
    testgui::BoxAnswerer boxes;
    // Answers are used in order: No for the first confirm, which must leave the dialog open, and
    // Yes for the second, which stores the line.
    boxes.answer({QMessageBox::No, QMessageBox::Yes});
    // Noted inside the modal loop and checked after it, since the dialog is closed by then.
    bool stayedOpen = false;
    runEntry([&](kit::TDialog& dialog) {
        chooseByMouse(control<kit::TComboBox>("comando_list"), "Data");
        confirm();
        ASSERT_TRUE(boxes.waitForBoxes(1));
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(control<kit::TComboBox>("comando_list")->currentItem(), "Data");
        confirm();
        ASSERT_TRUE(boxes.waitForBoxes(2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    });
    EXPECT_TRUE(stayedOpen) << "No keeps the dialog open";
    ASSERT_EQ(boxes.records().size(), 2u);
    for (const testgui::BoxRecord& box : boxes.records()) {
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        EXPECT_EQ(box.text, QStringLiteral(" Nenhuma mensagem para gravar, continuar   "));
        EXPECT_EQ(box.defaultButton, QMessageBox::No);
    }
    // The context reports to the editor that a line was stored.
    EXPECT_TRUE(m_editor.GRAVOU);
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].comando, padded("Data", 14));
    // The text is all blanks although the command is "Data", because the mode that would have
    // written the word was never applied.
    EXPECT_EQ(lines[0].texto, padded("", 256));
}

// The counter shows the length before the key plus one, whatever the key does. Typing "abc" ends
// at 2 + 1 = 3, and a Backspace then shows 3 + 1 = 4 while two characters remain. The box comes
// when the length before the key is already 256 or more.
TEST_F(LineEntry, TheCounterCountsBeforeEachKeyAndWarnsFromThe257thCharacter)
{
    openEditor();
    append();
    testgui::BoxAnswerer boxes;
    runEntry([&](kit::TDialog&) {
        command("Rolar");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), "texto_edit");
        auto* counter = control<kit::TLabel>("contador_label");
        type("abc");
        EXPECT_EQ(counter->text(), "         3");
        key(Qt::Key_Backspace);
        EXPECT_EQ(counter->text(), "         4") << "Backspace counts as a key too";
        // Two characters are left, so the last of these 254 keys finds 255 and shows 256. The text
        // is now exactly full and nothing has warned yet.
        type(std::string(254, 'x'));
        EXPECT_EQ(counter->text(), "       256");
        EXPECT_TRUE(boxes.records().empty());
        // The 257th character brings the box, and it is taken all the same.
        boxes.answer(QMessageBox::Ok);
        type("y");
        ASSERT_TRUE(boxes.waitForBoxes(1));
        EXPECT_EQ(counter->text(), "       257");
        EXPECT_EQ(control<kit::TMultiGet>("texto_edit")->charCount(), 257);
        // Every further key warns while the text holds 256 characters or more.
        boxes.answer({QMessageBox::Ok, QMessageBox::Ok});
        // The first Backspace finds 257 characters and the second 256, so both warn; the second
        // shows 256 + 1 = 257 and leaves 255.
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        ASSERT_TRUE(boxes.waitForBoxes(3));
        EXPECT_EQ(counter->text(), "       257");
        // This one finds 255 characters, so it brings no box and shows 256, leaving 254.
        key(Qt::Key_Backspace);
        EXPECT_EQ(boxes.records().size(), 3u);
        EXPECT_EQ(counter->text(), "       256");
        // 257 characters again; the text is stored cut to 256 without a word.
        boxes.answer(QMessageBox::Ok);
        // The three keys find 254, 255 and 256 characters, so the last one alone warns.
        type("zzz");
        ASSERT_TRUE(boxes.waitForBoxes(4));
        confirm();
    });
    ASSERT_GE(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.records()[0].title, QStringLiteral(" Atenção"));
    EXPECT_EQ(boxes.records()[0].text,
              QStringLiteral(" Ultrapassou a quantidade de caracteres  \r\n para esta instrução"));
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 1u);
    // The three Backspaces took the "y" and two of the "x", leaving "ab" and 252 "x". With "zzz"
    // that makes 257 characters, and the cut at 256 drops the last "z".
    EXPECT_EQ(lines[0].texto, "ab" + std::string(252, 'x') + "zz");
}

TEST_F(LineEntry, RolarTextIsStoredAsOneLineOtherCommandsKeepTheBreaks)
{
    struct Case {
        std::string_view name;
        std::string storedUnder;
        std::string texto;
    };
    // Both cases type the same two lines under "Rolar". What differs is the command in force at
    // the moment of confirming, and it decides whether the break becomes one blank or stays.
    const std::vector<Case> cases = {
        {"scroll", "Rolar", "PRIMEIRA SEGUNDA"},
        {"then fixed", "Fixa", "PRIMEIRA\r\nSEGUNDA"},
    };
    openEditor();
    append();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        runEntry([&](kit::TDialog&) {
            command("Rolar");
            key(Qt::Key_Tab);
            ASSERT_EQ(focusedName(), "texto_edit");
            type("PRIMEIRA");
            key(Qt::Key_Return);
            type("SEGUNDA");
            // Two steps back lead from the text over the speed list to the command list; the pause
            // between them is disabled under "Rolar".
            key(Qt::Key_Tab, Qt::ShiftModifier);
            key(Qt::Key_Tab, Qt::ShiftModifier);
            // The second case changes to "Fixa" here. The text already typed must survive that
            // change, although its field is disabled afterwards.
            if (c.storedUnder != "Rolar")
                command(c.storedUnder);
            confirm();
        });
    }
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name));
        EXPECT_EQ(lines[i].posicao, int(i) + 1);
        EXPECT_EQ(lines[i].comando, padded(cases[i].storedUnder, 14));
        EXPECT_EQ(lines[i].texto, padded(cases[i].texto, 256));
    }
}

// A speed chosen and a pause typed before a command that disables their
// controls are stored all the same.
TEST_F(LineEntry, SpeedAndPauseAreKeptFromDisabledControls)
{
    struct Case {
        std::string_view name;
        std::string speed;
        std::string commandAfter;
        std::string efeito;
        int tempo;
    };
    const std::vector<Case> cases = {
        {"medium, then fixed", "Velocidade Média", "Fixa", "M", 7},
        {"fast, then clear", "Velocidade Rápida", "Limpar", "R", 4},
        {"slow, then scroll", "Velocidade Lenta", "Rolar", "L", 9},
    };
    openEditor();
    append();
    testgui::BoxAnswerer boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // "Limpar" writes its own name into the text, so no question comes. The other two commands
        // leave the text empty, and the question must be answered with Yes for the line to be
        // stored.
        if (c.commandAfter != "Limpar")
            boxes.answer(QMessageBox::Yes); // no text typed
        runEntry([&](kit::TDialog&) {
            // "Subir" is the starting point because it enables both the speed and the pause, so
            // both can be filled in before the final command.
            command("Subir");
            ASSERT_EQ(focusedName(), "velocidade_list");
            chooseByKeys(c.speed);
            key(Qt::Key_Tab);
            ASSERT_EQ(focusedName(), "pausa_get");
            type(std::to_string(c.tempo));
            key(Qt::Key_Tab, Qt::ShiftModifier);
            key(Qt::Key_Tab, Qt::ShiftModifier);
            command(c.commandAfter);
            // Each final command disables at least one of the two: "Fixa" the speed, "Rolar" the
            // pause, and "Limpar" both.
            EXPECT_FALSE(control<ui::VoTget>("pausa_get")->isEnabled() &&
                         control<kit::TComboBox>("velocidade_list")->isEnabled());
            confirm();
        });
    }
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name));
        EXPECT_EQ(lines[i].comando, padded(cases[i].commandAfter, 14));
        // The speed is stored as one letter, the initial of its last word: "Velocidade Média"
        // gives M, "Velocidade Rápida" R and "Velocidade Lenta" L.
        EXPECT_EQ(lines[i].efeito, cases[i].efeito);
        EXPECT_EQ(lines[i].tempo, cases[i].tempo);
    }
    EXPECT_EQ(lines[1].texto, padded("Limpar", 256));
}

TEST_F(LineEntry, InsertAtTwoOfFourRenumbersAndAppendTakesTheNextPosition)
{
    seedCount(4);
    openEditor();
    insertAt(2);
    runEntry([&](kit::TDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("  Inserindo linha no Painel 3 posição 2"));
        command("Limpar");
        confirm();
    });
    // The grid shows the list from its first line again.
    EXPECT_EQ(dbf::workspace().table("ARQ")->keyNo(), 1u);
    EXPECT_EQ(m_editor.OLBX->selectedLine(), 0);
    append();
    runEntry([&](kit::TDialog&) {
        command("Data");
        confirm();
    });
    const std::vector<Line> lines = storedLines();
    std::vector<std::pair<int, std::string>> got;
    // The text is cut at its first blank to drop the padding, which works because none of these
    // texts contains a blank of its own.
    for (const Line& l : lines)
        got.emplace_back(l.posicao, l.texto.substr(0, l.texto.find(' ')));
    // The insert moves L2, L3 and L4 from positions 2, 3, 4 to 3, 4, 5. The append then follows
    // the highest position and takes 6.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                       {1, "L1"}, {2, "Limpar"}, {3, "L2"}, {4, "L3"}, {5, "L4"}, {6, "Data"}}));
}

TEST_F(LineEntry, InsertIntoAnEmptyListTakesPositionOne)
{
    openEditor();
    // An insert with no line to push down must still work, and the append after it must continue
    // at 2.
    insertAt(1);
    runEntry([&](kit::TDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("  Inserindo linha no Painel 3 posição 1"));
        command("Limpar");
        confirm();
    });
    append();
    runEntry([&](kit::TDialog&) {
        command("Data");
        confirm();
    });
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].posicao, 1);
    EXPECT_EQ(lines[0].comando, padded("Limpar", 14));
    EXPECT_EQ(lines[1].posicao, 2);
    EXPECT_EQ(lines[1].comando, padded("Data", 14));
}

TEST_F(LineEntry, SairStoresNothing)
{
    seedCount(2);
    openEditor();
    append();
    runEntry([&](kit::TDialog& dialog) {
        // "Limpar" makes the entry complete, so a line really could have been stored when the
        // dialog is left by the other button.
        command("Limpar");
        click(control<kit::TPushButton>("sair_button"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    });
    EXPECT_EQ(storedLines().size(), 2u);
}

// posicao holds three digits: a full list refuses a new line before the
// operator composes it.
TEST_F(LineEntry, AFullListOf999LinesStopsBothWays)
{
    seedCount(999);
    openEditor();
    testgui::BoxAnswerer boxes;
    boxes.answer({QMessageBox::Ok, QMessageBox::Ok});
    append();
    // Called directly and not through runEntry(), because the entry dialog must not open at all;
    // waiting for it would fail.
    ui::NOVALINHA(m_editor);
    insertAt(2);
    ui::NOVALINHA(m_editor);
    ASSERT_EQ(boxes.records().size(), 2u);
    for (const testgui::BoxRecord& box : boxes.records()) {
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        EXPECT_EQ(box.text,
                  QStringLiteral("A lista de linhas do Painel 3 está cheia (999 linhas).   "));
    }
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 999u);
    EXPECT_EQ(lines[1].posicao, 2);
    // The insert at 2 was refused before any renumbering, so L2 is still in its place. The blank
    // after it tells "L2" from "L20".
    EXPECT_EQ(lines[1].texto.substr(0, 3), "L2 ");
}

// A line table that cannot be written: the box names the file and why, the
// list and the file stay as they were, and the dialog keeps what was
// composed so that a second try stores it.
TEST_F(LineEntry, AFailedWriteNamesTheFileAndLosesNothing)
{
    seedCount(4);
    // The bytes of the file are taken before the editor opens, so they can be compared after the
    // failed write.
    const std::string before = storetest::readFile(store::PNL003);
    openEditor();
    insertAt(2);
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    runEntry([&](kit::TDialog& dialog) {
        command("Limpar");
        // Returning true makes the operation fail. The hook ignores the kind of operation and
        // fails everything on a path containing ARQ003. It is installed after the command is
        // chosen, so it is there for the saving.
        dbf::io::setFaultHook([](dbf::io::Op, const std::string& path) {
            return path.find("ARQ003") != std::string::npos;
        });
        confirm();
        ASSERT_TRUE(boxes.waitForBoxes(1));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(m_editor.GRAVOU);
        dbf::Table* arq = dbf::workspace().table("ARQ");
        // An insert touches several records, the new one and those it pushes down. After a failure
        // the list must show none of this: four entries, positions 1 to 4, and the first line
        // selected.
        EXPECT_EQ(arq->keyCount(), 4u);
        EXPECT_EQ(arq->keyNo(), 1u);
        std::vector<int> positions;
        for ((void)arq->goTop(); !arq->eof(); (void)arq->skip(1))
            positions.push_back(int(arq->number("posicao")));
        EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4}));
        // The walk above left the table at its end, so it is put back on the first line before the
        // second try.
        EXPECT_TRUE(arq->goTop().ok());
        EXPECT_EQ(storetest::readFile(store::PNL003), before);

        dbf::io::setFaultHook({});
        // Confirmed again with nothing retyped: the line stored now can only come from what the
        // dialog kept.
        confirm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    });
    ASSERT_EQ(boxes.records().size(), 1u);
    const testgui::BoxRecord& box = boxes.records()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
    // Just the beginning is compared, which leaves room for more detail after it.
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Não foi possível gravar a linha no arquivo ARQUIVOS/ARQ003.DBC.\r\n"
                       "Erro de leitura ou gravação no disco.")))
        << box.text.toStdString();
    const std::vector<Line> lines = storedLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].posicao, 2);
    EXPECT_EQ(lines[1].texto, padded("Limpar", 256));
    EXPECT_EQ(lines[4].posicao, 5);
}

// From the line editor itself: "Inserir Linha" on the second of four lines.
class FromTheEditor : public paineltest::PainelFixture {};

TEST_F(FromTheEditor, InserirLinhaOnTheSecondLineStoresThereAndShowsTheListFromItsTop)
{
    startProgram();
    writeLines(3, {{1, "Fixa", " ", 0, "PRIMEIRA"},
                   {2, "Fixa", " ", 0, "SEGUNDA"},
                   {3, "Fixa", " ", 0, "TERCEIRA"},
                   {4, "Fixa", " ", 0, "QUARTA"}});
    EXPECT_TRUE(runEditor("Painel 3", [&](paineltest::Editor& e) {
        e.clickLine(1);
        ASSERT_EQ(e.grid()->table()->number("posicao"), 2);
        const auto drive = [&](kit::TDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(),
                      QStringLiteral("  Inserindo linha no Painel 3 posição 2"));
            EXPECT_EQ(dialog.parentWidget(), e.dialog);
            // The control helpers belong to the other fixture, so the controls are looked up here
            // by their object names.
            auto* list = dialog.findChild<kit::TComboBox*>(QStringLiteral("comando_list"));
            ASSERT_NE(list, nullptr);
            // End jumps to the last item of the list, which is "Limpar".
            QTest::keyClick(list, Qt::Key_End);
            ASSERT_EQ(list->currentItem(), "Limpar");
            QTest::keyClick(list, Qt::Key_Tab);
            auto* confirmar =
                dialog.findChild<kit::TPushButton*>(QStringLiteral("confirmar_button"));
            ASSERT_NE(confirmar, nullptr);
            QTest::mouseClick(confirmar, Qt::LeftButton, Qt::NoModifier,
                              confirmar->rect().center());
        };
        // The entry dialog runs inside the editor's own modal loop. When this returns, the entry
        // is closed and the editor is still open, so its grid and table can be checked.
        EXPECT_TRUE(
            screentest::runScreen([&] { e.click("inserir_linha_button"); }, kEntryDialog, drive));
        EXPECT_EQ(e.grid()->table()->keyCount(), 5u);
        EXPECT_EQ(e.grid()->table()->number("posicao"), 1) << "the first line is selected";
        EXPECT_EQ(e.grid()->selectedLine(), 0);
    }));
    // Checked after the editor has closed: the new line stands second and the three below it have
    // each moved down by one.
    EXPECT_EQ(positionsAndTexts(3),
              (std::vector<std::pair<int, std::string>>{
                  {1, "PRIMEIRA"}, {2, "Limpar"}, {3, "SEGUNDA"}, {4, "TERCEIRA"}, {5, "QUARTA"}}));
}

} // namespace
