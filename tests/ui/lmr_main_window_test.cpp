/*
 * Runs the program's MAIN and checks the main window from start to end: its place, picture, bar,
 * menus, status bar, settings and ways to close, and the boxes shown when the start fails. MAIN
 * does not return until its window closes, so the checks on a running window sit in a lambda given
 * to MainRun, whose timer calls it once the window's own event loop runs. The tests of a failed
 * start call MAIN directly, with the answer to the box queued beforehand. The last tests call the
 * text functions without MAIN.
 */
#include "tests/ui/lmr_fixture.h"

#include "platform/dbf/workspace.h"
#include "platform/kit/bar.h"
#include "platform/kit/bitmap.h"
#include "platform/kit/color.h"
#include "platform/kit/font.h"
#include "platform/kit/menu.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/settings.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/support/gui_box_answerer.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Passes the length along, because a string_view need not end with a null character.
QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

using lmrtest::dataFiles;
using lmrtest::MainRun;

// Each test starts in a new empty folder, so the relative path "ARQUIVOS" belongs to that test
// alone.
class LmrMainWindowTest : public lmrtest::WorkingFolder {};

TEST_F(LmrMainWindowTest, ScreenNarrowerThan800GivesTheStopBoxAndMakesNothing)
{
    // One pixel below the limit of 800.
    useScreen(799, 600);
    testgui::BoxAnswerer boxes;
    // Queued before MAIN, because the box waits for its button and nothing else here would press
    // it.
    boxes.answer(QMessageBox::Ok);
    bool windowSeen = false;
    QTimer watch;
    // OWND is null again once MAIN ends, so looking afterwards could not tell whether a window had
    // been there. The timer fires while the box waits, and |= keeps a single sighting.
    QObject::connect(&watch, &QTimer::timeout, [&] { windowSeen |= ui::OWND != nullptr; });
    watch.start(1);

    ui::MAIN();

    ASSERT_EQ(boxes.records().size(), 1u);
    const testgui::BoxRecord& box = boxes.records()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
    EXPECT_EQ(box.text, QStringLiteral("Sistema exige resolução mínima de 800 x 600  \r\n"));
    EXPECT_EQ(box.buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_TRUE(box.ownerTitle.isEmpty()) << "the box has no owner window";
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(ui::OWND, nullptr);
    EXPECT_FALSE(fs::exists("ARQUIVOS"));
    EXPECT_TRUE(fs::is_empty(dir())) << "nothing at all is made";
    // Also finds a main window that was made without being stored in OWND.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<kit::TWindow*>(w), nullptr);
    }
}

struct ScreenCase {
    int width;
    QPoint picture; // left, top in the client area
};

TEST_F(LmrMainWindowTest, MainWindowAt800And1024)
{
    // The height is 768 in both cases, yet the picture moves 115 to the right and 84 down between
    // them. Its top therefore follows the screen width as well, while its size stays 580 x 391.
    const ScreenCase cases[] = {
        {800, QPoint(105, 73)},
        {1024, QPoint(220, 157)},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE("screen width " + std::to_string(c.width));
        useScreen(c.width, 768);
        std::error_code ignored;
        // The second round must start without data files too, or filesExistedAtFirstInput would be
        // true from the files of the first.
        fs::remove_all("ARQUIVOS", ignored);

        MainRun run([&] {
            kit::TWindow* w = ui::OWND;
            EXPECT_EQ(ui::PVIDEO, c.width);
            EXPECT_EQ(w->windowTitle(),
                      QString::fromUtf8("  Lumora 1.09  Sistema Gerenciador de Painel Eletronico"));
            EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
            // The restored size and place: 750 x 550 in the centre of the screen.
            const QRect restored = w->restoredGeometry();
            EXPECT_EQ(restored.size(), QSize(750, 550));
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // QRect::center works in whole pixels, so a distance of up to 2, both directions
            // added, is allowed for rounding.
            EXPECT_LE((restored.center() - screen.center()).manhattanLength(), 2);
            EXPECT_EQ(w->style(), kit::WS_OVERLAPPEDWINDOW | kit::WS_CLIPCHILDREN);
            const QPalette client = w->clientArea()->palette();
            EXPECT_EQ(client.color(QPalette::Window), QColor(41, 22, 111));
            EXPECT_EQ(client.color(QPalette::WindowText), QColor(0, 0, 0));
            EXPECT_FALSE(w->windowIcon().isNull());

            auto* picture = w->findChild<kit::TBitmap*>(QStringLiteral("bitmap_fundo"));
            // A failed ASSERT inside this lambda leaves the lambda alone. MainRun still closes the
            // window, and the test goes on after run().
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->parentWidget(), w->clientArea());
            EXPECT_EQ(picture->geometry(), QRect(c.picture, QSize(580, 391)));
        });
        ASSERT_TRUE(run.run());
        // MainRun notes this just before it calls the lambda, so it shows that the files were made
        // before the window took input.
        EXPECT_TRUE(run.filesExistedAtFirstInput);
        EXPECT_EQ(ui::OWND, nullptr);
        for (const std::string& file : dataFiles()) {
            EXPECT_TRUE(fs::exists(file)) << file;
        }
    }
}

TEST_F(LmrMainWindowTest, BarHoldsEightPanelButtonsAndTheExitButton)
{
    MainRun run([] {
        kit::TBar* bar = ui::OWND->bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->buttonSize(), QSize(60, 40));
        const std::vector<kit::TBtnBmp*>& buttons = bar->buttons();
        ASSERT_EQ(buttons.size(), 9u);
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            // Panels count from 1 and the vector from 0: panel 1 is buttons[0] and panel 8 is
            // buttons[7], which leaves buttons[8] for the exit.
            const kit::TBtnBmp* b = buttons[std::size_t(n - 1)];
            const QString number = QString::number(n);
            EXPECT_EQ(b->text(), QStringLiteral("Painel ") + number);
            // The status bar message writes "painel" in small letters and the tooltip below writes
            // "Painel". The two texts are separate and each is checked as it stands.
            EXPECT_EQ(b->message(), "Manutenção no painel " + std::to_string(n));
            EXPECT_EQ(b->toolTip(), QStringLiteral("Manutenção no Painel ") + number);
            EXPECT_EQ(b->font(), ui::FBOLD->qfont());
            EXPECT_TRUE(b->font().bold());
            EXPECT_FALSE(b->startsGroup());
            EXPECT_TRUE(b->icon().isNull());
            EXPECT_EQ(b->size(), QSize(60, 40));
        }
        const kit::TBtnBmp* exit = buttons[8];
        EXPECT_TRUE(exit->text().isEmpty());
        ASSERT_FALSE(exit->icon().isNull());
        EXPECT_EQ(exit->iconSize(), QSize(26, 26));
        // Pixmaps have no comparison of their own, so both are turned into images and compared by
        // their pixels.
        EXPECT_EQ(exit->icon().pixmap(26, 26).toImage(), kit::TBitmap::load("SAIR1").toImage())
            << "the exit button shows SAIR1";
        EXPECT_EQ(exit->message(), "Sair do Sistema");
        EXPECT_EQ(exit->toolTip(), QStringLiteral("Sair do Sistema"));
        EXPECT_TRUE(exit->startsGroup());
        EXPECT_GT(exit->x(), buttons[7]->x() + buttons[7]->width()) << "a gap before the exit";

        // The pointer over a button shows its message in place of the
        // status bar's text, which comes back when the pointer leaves.
        kit::TMsgBar* status = ui::OWND->msgBar();
        // Kept before the pointer events, since the same text must be back after each Leave.
        const QString text = status->shownText();
        for (kit::TBtnBmp* b : {buttons[2], buttons[8]}) {
            SCOPED_TRACE(b->message());
            const QPointF inside(5, 5);
            // The events are made by hand, so the test does not depend on where the real pointer
            // is. sendEvent delivers at once, so the text can be read on the next line.
            QEnterEvent enter(inside, inside, b->mapToGlobal(inside));
            QApplication::sendEvent(b, &enter);
            EXPECT_EQ(status->shownText(), q(b->message()));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(b, &leave);
            EXPECT_EQ(status->shownText(), text);
        }
    });
    ASSERT_TRUE(run.run());
}

TEST_F(LmrMainWindowTest, MenusHaveTheirExactCaptionsAndItems)
{
    struct MenuCase {
        QString caption;
        std::vector<QString> items;
    };
    const MenuCase cases[] = {
        {QStringLiteral("  Painel de Mensagens  "),
         {"Configurar Painel 1", "Configurar Painel 2", "Configurar Painel 3",
          "Configurar Painel 4", "Configurar Painel 5", "Configurar Painel 6",
          "Configurar Painel 7", "Configurar Painel 8"}},
        {QStringLiteral("  Configurações do Painel"),
         {QStringLiteral("Acertar Data e Hora"), QStringLiteral("Zerar Conteúdo do Painal"),
          QStringLiteral("Configurar Painel")}},
        {QStringLiteral("  Sistema  "),
         {QStringLiteral("Informações do Sistema"), QStringLiteral("Encerrar o Sistema")}},
    };
    MainRun run([&] {
        kit::TMenu* menu = ui::OWND->menu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> popups = menu->actions();
        ASSERT_EQ(popups.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const MenuCase& c = cases[i];
            SCOPED_TRACE(c.caption.toStdString());
            // The action holds the caption as kit::menuText converts it, so the expected caption
            // goes through the same conversion.
            EXPECT_EQ(popups[i]->text(), kit::menuText(c.caption.toStdString()));
            QMenu* popup = popups[i]->menu();
            ASSERT_NE(popup, nullptr);
            const QList<QAction*> actions = popup->actions();
            // A separator stands before and after the items, which accounts for the 2. Item k is
            // therefore at index k + 1: "Configurar Painel 3" is k = 2 and actions[3]. The fixed
            // indices in the tests further down rest on this.
            ASSERT_EQ(actions.size(), qsizetype(c.items.size() + 2));
            EXPECT_TRUE(actions.front()->isSeparator());
            EXPECT_TRUE(actions.back()->isSeparator());
            for (std::size_t k = 0; k < c.items.size(); ++k) {
                const QAction* item = actions[qsizetype(k + 1)];
                EXPECT_FALSE(item->isSeparator());
                EXPECT_EQ(item->text(), kit::menuText(c.items[k].toStdString()));
                EXPECT_TRUE(item->isEnabled());
                EXPECT_FALSE(item->isChecked());
                EXPECT_TRUE(item->shortcut().isEmpty());
                EXPECT_TRUE(item->statusTip().isEmpty());
                EXPECT_TRUE(item->icon().isNull());
            }
        }
    });
    ASSERT_TRUE(run.run());
}

TEST_F(LmrMainWindowTest, StatusBarShowsUserTerminalSiteAndTheDateOfTheStart)
{
    MainRun run([] {
        kit::TMsgBar* bar = ui::OWND->msgBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(ui::PUSANDO, "Supervisor");
        // Compared with the same function the program uses, so the test passes on a machine of any
        // name.
        EXPECT_EQ(ui::PTERMINAL, ui::computerName());
        EXPECT_EQ(bar->shownText(),
                  q("Usuário : Supervisor       Terminal : " + ui::computerName()));

        const std::vector<kit::TMsgItem*>& items = bar->items();
        ASSERT_EQ(items.size(), 2u);
        kit::TMsgItem* site = items[0];
        kit::TMsgItem* date = items[1];
        EXPECT_EQ(site->text(), QStringLiteral("www.lumora.example"));
        EXPECT_EQ(site->width(), 150);
        EXPECT_EQ(site->palette().color(site->foregroundRole()), kit::toQColor(kit::kNavy));
        // The day comes from the source that the fixture sets, not from the clock, and 18
        // September 2004 was a Saturday.
        EXPECT_EQ(date->text(), QStringLiteral("Sábado, 18/09/2004"));
        EXPECT_EQ(date->width(), 155);

        // From the right end: date, site, Ins, Caps, Num.
        kit::TKeyIndicator* num = bar->indicator(kit::TKeyIndicator::Key::Num);
        kit::TKeyIndicator* caps = bar->indicator(kit::TKeyIndicator::Key::Caps);
        kit::TKeyIndicator* ins = bar->indicator(kit::TKeyIndicator::Key::Ins);
        // Checked first, because the position checks below go through these pointers.
        ASSERT_TRUE(num && caps && ins);
        EXPECT_LT(num->x(), caps->x());
        EXPECT_LT(caps->x(), ins->x());
        EXPECT_LT(ins->x(), site->x());
        EXPECT_LT(site->x(), date->x());
        // The right edge of the date may stop up to 8 pixels short of the bar's own edge.
        EXPECT_GE(date->x() + date->width(), bar->width() - 8) << "the date closes the bar";
    });
    ASSERT_TRUE(run.run());
}

TEST_F(LmrMainWindowTest, ClosingTheWindowEndsTheProgramWithEveryTableClosed)
{
    struct Case {
        std::string name;
        std::function<void()> close;
    };
    // In the third menu index 0 is the separator and index 1 "Informações do Sistema", so
    // actions()[2] is the item that ends the program.
    const Case cases[] = {
        {"close box", [] { ui::OWND->close(); }},
        {"exit button", [] { ui::OWND->bar()->buttons().back()->click(); }},
        {"Encerrar o Sistema",
         [] { ui::OWND->menu()->actions()[2]->menu()->actions()[2]->trigger(); }},
        {"Alt+F4",
         [] {
             // No window manager runs here to make the window active, and a
             // window's shortcuts answer only while it is.
             QApplication::setActiveWindow(ui::OWND);
             QTest::keyClick(ui::OWND, Qt::Key_F4, Qt::AltModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closedByIt = false;
        MainRun run([&] {
            // Opens both tables first, so that there is something for the end of the program to
            // close.
            ASSERT_TRUE(store::ABRECFG().ok());
            ASSERT_TRUE(store::ABREENV().ok());
            ASSERT_TRUE(dbf::workspace().isOpen("CFG"));
            c.close();
            // Has to be read inside the lambda: MainRun closes a window that is still open
            // afterwards, which would hide a way of closing that did nothing.
            closedByIt = !ui::OWND->isVisible();
        });
        ASSERT_TRUE(run.run());
        EXPECT_TRUE(closedByIt);
        EXPECT_EQ(ui::OWND, nullptr);
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
    }
}

TEST_F(LmrMainWindowTest, BarButtonAndMenuItemOpenTheSameLineEditor)
{
    std::vector<std::string> opened;
    int clock = 0, clear = 0, setUp = 0, info = 0;
    // Each screen is replaced by a recorder, so no dialog opens and the clicks can be counted. The
    // fixture's TearDown puts the default screens back, which matters because these recorders
    // refer to locals of this test.
    ui::screens().PAINEL = [&](const std::string& panel) { opened.push_back(panel); };
    ui::screens().ACERTAHORA = [&] { ++clock; };
    ui::screens().ZERARPAINEL = [&] { ++clear; };
    ui::screens().CONFIGURAPAINEL = [&] { ++setUp; };
    ui::screens().INFOPAINEL = [&] { ++info; };
    MainRun run([&] {
        const std::vector<kit::TBtnBmp*>& buttons = ui::OWND->bar()->buttons();
        const QList<QAction*> menus = ui::OWND->menu()->actions();
        buttons[2]->click();
        menus[0]->menu()->actions()[3]->trigger(); // "Configurar Painel 3"
        buttons[7]->click();
        menus[0]->menu()->actions()[1]->trigger(); // "Configurar Painel 1"
        // Indices 1 to 3 are the items between the separators of the second menu: clock, clear and
        // set-up. Each counter must end at exactly 1, so an item wired to the wrong screen shows
        // up as a 0 and a 2.
        for (int k = 1; k <= 3; ++k) {
            menus[1]->menu()->actions()[k]->trigger();
        }
        // "Informações do Sistema". The item after it would end the program.
        menus[2]->menu()->actions()[1]->trigger();
        EXPECT_TRUE(ui::OWND->isVisible()) << "no screen closes the main window";
    });
    ASSERT_TRUE(run.run());
    // Button index 2 and menu index 3 both mean panel 3, then button index 7 means panel 8 and
    // menu index 1 means panel 1.
    EXPECT_EQ(opened, (std::vector<std::string>{"Painel 3", "Painel 3", "Painel 8", "Painel 1"}));
    EXPECT_EQ(clock, 1);
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(setUp, 1);
    EXPECT_EQ(info, 1);
}

// The settings start-up makes for the whole run, each from a value MAIN must
// change: the date format with its century, the epoch, confirm, deleted
// records hidden, and every table opened exclusively.
TEST_F(LmrMainWindowTest, StartUpSettingsHoldWhileTheWindowRuns)
{
    kit::setDateFormat("mm/dd/yy");
    kit::setEpoch(1900);
    kit::setConfirm(false);
    dbf::workspace().setDeletedHidden(false);
    MainRun run([] {
        EXPECT_EQ(kit::dateFormat(), "dd/mm/yyyy");
        EXPECT_TRUE(kit::century());
        EXPECT_EQ(kit::epoch(), 1930);
        // Two-digit years fall in the hundred years that begin with the epoch: 30 is the first of
        // them, 1930, and 29 the last, 2029.
        EXPECT_EQ(kit::yearFromTwoDigits(29), 2029);
        EXPECT_EQ(kit::yearFromTwoDigits(30), 1930);
        EXPECT_TRUE(kit::confirm());
        EXPECT_TRUE(dbf::workspace().deletedHidden());

        ASSERT_TRUE(dbf::workspace().open("ARQ", "ARQUIVOS/ARQ001.DBC").ok());
        // A second workspace does not have the name ARQ in use, so the refusal comes from the file
        // being held and not from the name.
        dbf::Workspace other;
        EXPECT_FALSE(other.open("ARQ", "ARQUIVOS/ARQ001.DBC").ok())
            << "a second opening is refused";
        EXPECT_TRUE(dbf::workspace().close("ARQ").ok());
    });
    ASSERT_TRUE(run.run());
}

TEST_F(LmrMainWindowTest, EmptyScreensDoNothing)
{
    // Takes away the handler of each screen. The clicks below must then pass without a box, a
    // dialog or a crash.
    ui::screens() = {};
    testgui::BoxAnswerer boxes; // any box that turns up fails the test
    MainRun run([] {
        for (kit::TBtnBmp* b : ui::OWND->bar()->buttons()) {
            // The exit button is the one that starts a group. Clicking it would close the window
            // in the middle of the test.
            if (!b->startsGroup()) {
                b->click();
            }
        }
        for (QAction* popup : ui::OWND->menu()->actions()) {
            for (QAction* item : popup->menu()->actions()) {
                // Passes over the separators and the item that ends the program, for the same
                // reason as the exit button.
                if (!item->isSeparator() && item->text() != QStringLiteral("Encerrar o Sistema")) {
                    item->trigger();
                }
            }
        }
        EXPECT_TRUE(ui::OWND->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    });
    ASSERT_TRUE(run.run());
    EXPECT_TRUE(boxes.records().empty());
}

TEST_F(LmrMainWindowTest, DataFilesThatCannotBeMadeGiveAStopBoxAndAnOrderlyEnd)
{
    struct Case {
        std::string name;
        std::function<void()> prepare;
        QString file;   // the file the box names
        QString reason; // what happened to it, in the operator's words
    };
    // Each case spoils a single path and leaves the rest to be made normally, so the box names one
    // file. It gives the path without the extension: "ARQUIVOS/ARQ003" for ARQ003.DBC.
    const Case cases[] = {
        {"a plain file where the data directory belongs",
         [] { std::ofstream("ARQUIVOS") << "not a folder"; }, QStringLiteral("ARQUIVOS/"),
         QStringLiteral("No lugar de uma pasta do caminho há um arquivo comum.")},
        {"a line table that is not a table, without its index",
         [] {
             fs::create_directory("ARQUIVOS");
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before MAIN looks at the file.
             std::ofstream("ARQUIVOS/ARQ003.DBC") << "not a table";
         },
         QStringLiteral("ARQUIVOS/ARQ003"),
         QStringLiteral("O arquivo não é uma tabela do sistema.")},
        {"a damaged line table, without its index",
         [] {
             fs::create_directory("ARQUIVOS");
             ASSERT_TRUE(dbf::createTable("ARQUIVOS/ARQ002.DBC", store::kArqFields).ok());
             // Opened for reading and writing, which keeps the contents. Opening for output alone
             // would empty the file and lose the valid header around the damaged bytes.
             std::fstream table("ARQUIVOS/ARQ002.DBC",
                                std::ios::in | std::ios::out | std::ios::binary);
             // A dBase header keeps the record length in bytes 10 and 11, low byte first, so 01 00
             // makes it 1.
             table.seekp(10);
             table.write("\x01\x00", 2); // a record length shorter than its fields
         },
         QStringLiteral("ARQUIVOS/ARQ002"), QStringLiteral("O arquivo está danificado.")},
        {"a line table that is a symbolic link, without its index",
         [] {
             fs::create_directory("ARQUIVOS");
             // The target does not exist, so a plain existence check, which follows links, would
             // report that there is no file here.
             fs::create_symlink("nowhere", "ARQUIVOS/ARQ005.DBC");
         },
         QStringLiteral("ARQUIVOS/ARQ005"),
         QStringLiteral("O arquivo é um atalho (vínculo simbólico) para outro arquivo; o sistema "
                        "não grava através dele.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Clears what the case before left behind, since `prepare` expects to make ARQUIVOS
        // itself.
        fs::remove_all("ARQUIVOS", ignored);
        c.prepare();
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        bool windowShown = false;
        QTimer watch;
        // Here the window has to be seen, unlike on the narrow screen. OWND is null after MAIN, so
        // the sighting is taken by a timer while the program runs.
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { windowShown |= ui::OWND != nullptr && ui::OWND->isVisible(); });
        watch.start(1);

        ui::MAIN();

        ASSERT_EQ(boxes.records().size(), 1u);
        const testgui::BoxRecord& box = boxes.records()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        EXPECT_TRUE(box.text.startsWith(
            QStringLiteral("Não foi possível criar ou abrir o arquivo ") + c.file))
            << box.text.toStdString();
        // The reason follows the file, in Portuguese alone.
        EXPECT_EQ(box.text.section(QStringLiteral("\r\n"), 1, 1), c.reason);
        EXPECT_EQ(box.text.section(QStringLiteral("\r\n"), 2, 2), QString());
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("O sistema será encerrado.\r\n")));
        EXPECT_TRUE(windowShown) << "the files are made once the window shows";
        EXPECT_EQ(ui::OWND, nullptr);
        EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
    }
}

// One failure for each of the eighteen data files, in the order of dataFiles() and all with the
// same reason. Two tests share it: one takes the first few, the other shows the whole list in a
// box.
std::vector<ui::DataFileFailure> failuresOfEveryFile()
{
    std::vector<ui::DataFileFailure> failures;
    for (const std::string& file : dataFiles()) {
        failures.push_back({file, "Sem permissão de acesso ao arquivo."});
    }
    return failures;
}

TEST(LmrDataFilesFailureTextTest, NamesTheFirstFailuresAndCountsTheRest)
{
    struct Case {
        std::size_t failures;
        std::size_t named;
        QString rest; // "" when every failure is named
    };
    // At most three failures are named. With 4, one is left and the sentence is in the singular;
    // with 18, the rest is 18 - 3 = 15 and the plural gives the number.
    const Case cases[] = {
        {0, 0, QString()},
        {1, 1, QString()},
        {3, 3, QString()},
        {4, 3, QStringLiteral("Também não foi possível criar ou abrir outro arquivo.\r\n")},
        {18, 3, QStringLiteral("Também não foi possível criar ou abrir outros 15 arquivos.\r\n")},
    };
    const std::vector<ui::DataFileFailure> all = failuresOfEveryFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        const std::vector<ui::DataFileFailure> failures(all.begin(),
                                                        all.begin() + qsizetype(c.failures));
        const QString text = q(ui::dataFilesFailureText(failures));
        // Without a failure the text is wholly empty and lacks even the closing sentence, so the
        // checks below do not apply.
        if (c.failures == 0) {
            EXPECT_TRUE(text.isEmpty());
            continue;
        }
        // The count respects case, so the sentence about the rest, with its small "não" and
        // "outro", is not counted as a named failure.
        EXPECT_EQ(text.count(QStringLiteral("Não foi possível criar ou abrir o arquivo ")),
                  qsizetype(c.named));
        for (std::size_t i = 0; i < c.named; ++i) {
            // The reason follows its file on the next line, each ended by "\r\n".
            EXPECT_TRUE(text.contains(q(all[i].file + "\r\n" + all[i].reason + "\r\n")))
                << all[i].file;
        }
        EXPECT_EQ(text.contains(QStringLiteral("Também")), !c.rest.isEmpty());
        if (!c.rest.isEmpty()) {
            EXPECT_TRUE(text.contains(c.rest)) << text.toStdString();
        }
        // The doubled line end asks for one empty line before the closing sentence, whether or not
        // a sentence about the rest precedes it.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nO sistema será encerrado.\r\n")));
    }
}

// A data folder that cannot be written fails all eighteen files: the box
// that says so still fits the smallest screen the program runs on, so that
// its OK button can be reached.
TEST_F(LmrMainWindowTest, StopBoxForEveryFileFailingFitsAn800By600Screen)
{
    useScreen(800, 600);
    QRect boxGeometry;
    QTimer poll;
    // MSGSTOP holds this function until the box ends, so a timer started beforehand measures the
    // box and then accepts it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Before the box is shown its size and place are not final, so this tick is skipped and
        // the next one looks again.
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // The outer frame counts, because that is what must fit on the screen.
        boxGeometry = box->frameGeometry();
        box->accept();
    });
    poll.start(5);
    kit::MSGSTOP(ui::dataFilesFailureText(failuresOfEveryFile()), std::string(ui::kAttentionTitle));
    // A null rectangle would mean that no box was ever measured.
    ASSERT_FALSE(boxGeometry.isNull());
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(boxGeometry))
        << boxGeometry.width() << " x " << boxGeometry.height() << " at " << boxGeometry.x() << ", "
        << boxGeometry.y();
}

TEST(LmrDateTextTest, WeekdayCommaAndDateInTheDateFormat)
{
    struct Case {
        QDate date;
        std::string expected;
    };
    // The weekday is the short form, "Terça" and not "Terça-feira", and day and month keep their
    // leading zero, as in 06/01/2030. Saturday and Sunday stand for the two ends of the week.
    const Case cases[] = {
        {QDate(2004, 9, 18), "Sábado, 18/09/2004"},
        {QDate(2004, 9, 21), "Terça, 21/09/2004"},
        {QDate(1999, 12, 31), "Sexta, 31/12/1999"},
        {QDate(2030, 1, 6), "Domingo, 06/01/2030"},
    };
    // MAIN does not run here, so the format it would set has to be set by the test. An earlier
    // test may have left another one.
    kit::setDateFormat("dd/mm/yyyy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ui::dateText(c.date), c.expected);
    }
}

} // namespace
