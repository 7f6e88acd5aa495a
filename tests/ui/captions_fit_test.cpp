/*
 * Checks that the texts on the program's windows fit the controls that show them, on the default
 * screen and on one 800 pixels wide. Each window is opened through its own routine, and while it
 * is open expectTextsFit measures the longest captions from a table and then every text visible at
 * that moment. The table covers texts that come only during a run and so would not be seen
 * otherwise. A screen size has to be chosen before the program starts.
 */
#include "tests/ui/lmr_fixture.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/text_room.h"

#include "ui/acertahora.h"
#include "ui/configurapainel.h"
#include "ui/infopainel.h"
#include "ui/lmr.h"
#include "ui/painel.h"

#include <QPushButton>

#include <functional>
#include <string>
#include <string_view>

namespace {

// The longest text each control shows at some time, typed as the operator
// reads it; the status labels' texts come only while a run goes on.
struct Caption {
    // Only names the row in failure messages; rows are matched by the object names of window and
    // control.
    std::string_view name;
    const char* window;
    const char* control;
    const char* text;
};

// Every window handed to expectTextsFit needs at least one row here. Leading and trailing blanks
// and line breaks belong to the measured text, so keep them as the control shows them.
const Caption kLongest[] = {
    {"clock status while loading", "acertahora_dialog", "status_8_label", "Carregando "},
    {"clock status while updating", "acertahora_dialog", "status_1_label", "Atualizando"},
    {"clear status while loading", "zerarpainel_dialog", "status_1_label", "Carregando"},
    {"clock band, two lines", "acertahora_dialog", "band_text",
     "Este procedimento,\nacerta data e Hora dos Painéis"},
    {"clear band, two lines", "zerarpainel_dialog", "band_text",
     "Este procedimento,\napaga o conteúdo dos Painéis"},
    {"clock panel box", "acertahora_dialog", "painel_8_check", " Painel 8 "},
    {"clock time label", "acertahora_dialog", "hora_label", "Horário"},
    {"set-up band, one line", "configurapainel_dialog", "band_text", "Configuração dos Painéis"},
    {"set-up TCP box", "configurapainel_dialog", "vaitcpip_check", "  Comunicação TCP-IP"},
    {"set-up serial box", "configurapainel_dialog", "vaicomm_check", "  Comunicação Serial"},
    {"set-up speed label", "configurapainel_dialog", "velocidr_label", "Velocidade Rápida "},
    {"information system name", "infopainel_dialog", "system_label",
     "Sistema Gerenciador de Painel Eletronico"},
    {"editor send button", "painel_dialog", "enviar_painel_button", "Enviar Painel"},
    {"editor delete button", "painel_dialog", "excluir_linha_button", "Excluir Linha"},
    {"entry fast speed", "novalinha_dialog", "velocidade_list", "Velocidade Rápida"},
    {"entry medium speed", "novalinha_dialog", "velocidade_list", "Velocidade Média"},
    {"entry command", "novalinha_dialog", "comando_list", "Abrir Esquerda"},
    {"entry composition label", "novalinha_dialog", "composicao_label",
     "Composição do texto para enviar ao Painel"},
    {"main window bar button", "main_window", "painel_8_button", "Painel 8"},
};

std::string describe(const roomtest::Room& room)
{
    return "needs " + std::to_string(room.neededWidth) + " x " + std::to_string(room.neededHeight) +
           " px, has " + std::to_string(room.width) + " x " + std::to_string(room.height);
}

// Checks the table's captions of one window and every text it shows now.
void expectTextsFit(const QWidget& window)
{
    // Counts the rows that matched. Without the check after the loop, a renamed window would match
    // no row and its table captions would go unmeasured without a word.
    int checked = 0;
    for (const Caption& c : kLongest) {
        if (window.objectName() != QLatin1String(c.window))
            continue;
        SCOPED_TRACE(std::string(c.name));
        const auto* control = window.findChild<QWidget*>(QString::fromUtf8(c.control));
        // Ends the check of this window, since there is no control to measure; the caller goes on
        // with the next window.
        ASSERT_NE(control, nullptr) << c.control;
        const roomtest::Room room = roomtest::textRoom(*control, QString::fromUtf8(c.text));
        EXPECT_TRUE(room.fits()) << c.text << ": " << describe(room);
        ++checked;
    }
    EXPECT_GT(checked, 0) << window.objectName().toStdString();
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Asks whether the control would show with the window shown, so a control hidden on
        // purpose is left out while the window's own state does not matter.
        if (!control->isVisibleTo(&window))
            continue;
        for (const QString& text : roomtest::shownTexts(*control)) {
            const roomtest::Room room = roomtest::textRoom(*control, text);
            EXPECT_TRUE(room.fits()) << control->objectName().toStdString() << " \""
                                     << text.toStdString() << "\": " << describe(room);
        }
    }
}

class CaptionsFit : public lmrtest::DialogOwner {
protected:
    // Opens every dialog in turn (the line-entry dialog from the line
    // editor) and checks its texts.
    void checkEveryDialog()
    {
        // Started here and not in a SetUp, so that a test can call useScreen first.
        startProgram();
        struct Screen {
            // A plain function pointer takes only routines without arguments. PAINEL needs a panel
            // name, so it is opened through a lambda below.
            void (*routine)();
            const char* name;
        };
        const Screen screens[] = {
            {ui::ACERTAHORA, "acertahora_dialog"},
            {ui::ZERARPAINEL, "zerarpainel_dialog"},
            {ui::CONFIGURAPAINEL, "configurapainel_dialog"},
            {ui::INFOPAINEL, "infopainel_dialog"},
        };
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.name);
            EXPECT_TRUE(screentest::runScreen(s.routine, s.name,
                                              [](kit::TDialog& d) { expectTextsFit(d); }));
        }
        EXPECT_TRUE(screentest::runScreen(
            [] { ui::PAINEL("Painel 1"); }, "painel_dialog",
            [](kit::TDialog& editor) {
                // The editor is measured before the entry dialog is opened over it.
                expectTextsFit(editor);
                auto* nova = editor.findChild<QPushButton*>("nova_linha_button");
                ASSERT_NE(nova, nullptr);
                // The button's click serves as the routine that opens the second dialog. This run
                // is nested in the first, so the editor and its button still exist while the entry
                // dialog is measured.
                EXPECT_TRUE(screentest::runScreen([nova] { nova->click(); }, "novalinha_dialog",
                                                  [](kit::TDialog& d) { expectTextsFit(d); }));
            }));
    }

    static void checkMainWindow()
    {
        // OWND is read inside the callback, while the main window is up, and not when the run is
        // set up.
        lmrtest::MainRun run([] { expectTextsFit(*ui::OWND); });
        EXPECT_TRUE(run.run());
    }
};

TEST_F(CaptionsFit, EveryDialogOnTheDefaultScreen)
{
    checkEveryDialog();
}

// The screen a test process starts on second, as a program started on
// another display: the faces and sizes must be the same as on the first.
TEST_F(CaptionsFit, EveryDialogOnAScreen800PixelsWide)
{
    // Has to come before checkEveryDialog, which starts the program.
    useScreen(800, 600);
    checkEveryDialog();
}

TEST_F(CaptionsFit, TheMainWindowOnTheDefaultScreen)
{
    checkMainWindow();
}

TEST_F(CaptionsFit, TheMainWindowOnAScreen800PixelsWide)
{
    useScreen(800, 600);
    checkMainWindow();
}

} // namespace
