// The road of one request, from the program's own MAIN on a fresh data
// folder: "Painel 3" from the bar, two lines composed with the keyboard,
// "Enviar Painel" to a pseudo-terminal standing for COM1, then the same over
// TCP to a listener on 127.0.0.1 once the configuration record says TCP; at
// the end another process reads the line table back.
#include "tests/ui/lmr_fixture.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/bar.h"
#include "platform/kit/dialog.h"
#include "platform/kit/menu.h"
#include "platform/kit/push_button.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/net/tcp_listener.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/pty.h"
#include "ui/lmr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Panel 3's frame for the two lines composed below.
const std::string kFrame = "[L3][SRBOM DIA     ][P3][SRPROMOCAO    ][P3][H][P5][F]";

// Drives the program through a list of steps. Each step waits until the
// window it names is the one taking input, then acts. The ticks are fresh
// single-shot timers, so they keep coming inside the modal loops that a
// step's action opens.
class Operator {
public:
    struct Step {
        const char* window; // objectName of the active modal dialog; "" for the main window
        std::function<void(kit::TDialog*)> act;
    };

    explicit Operator(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    // Runs MAIN until the window closes. True when every step ran.
    bool run()
    {
        m_elapsed.start();
        QTimer::singleShot(5, [this] { tick(); });
        ui::MAIN();
        m_stopped = true;
        return m_next == m_steps.size();
    }

private:
    void tick()
    {
        if (m_stopped || m_next == m_steps.size())
            return;
        QTimer::singleShot(5, [this] { tick(); });
        if (m_elapsed.elapsed() > 60000) {
            ADD_FAILURE() << "step " << m_next << " never came";
            m_stopped = true;
            giveUp();
            return;
        }
        const Step& step = m_steps[m_next];
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<kit::TDialog*>(modal);
        if (std::string(step.window).empty()) {
            // The main window's own loop, the first one MAIN runs, with the
            // data files in place.
            if (modal != nullptr || ui::OWND == nullptr || !ui::OWND->isVisible() ||
                QThread::currentThread()->loopLevel() != 1)
                return;
        } else if (dialog == nullptr || dialog->objectName() != QString::fromUtf8(step.window) ||
                   dialog->windowHandle() == nullptr || !dialog->windowHandle()->isExposed()) {
            return;
        }
        ++m_next;
        step.act(dialog);
    }

    static void giveUp()
    {
        while (auto* d = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget())) {
            d->setValid({});
            d->end();
            QApplication::processEvents();
        }
        if (ui::OWND != nullptr)
            ui::OWND->end();
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_stopped = false;
    QElapsedTimer m_elapsed;
};

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void clickButton(kit::TDialog* dialog, const char* name)
{
    click(dialog->findChild<kit::TPushButton*>(QString::fromUtf8(name)));
}

void clickBarButton(int panel)
{
    click(ui::OWND->bar()->buttons()[std::size_t(panel - 1)]);
}

// Keys to whatever has the dialog's focus, as the keyboard sends them.
void keys(kit::TDialog* dialog, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(dialog->focusWidget(), key);
}

void type(kit::TDialog* dialog, const char* text)
{
    QTest::keyClicks(dialog->focusWidget(), QString::fromUtf8(text));
}

struct StoredLine {
    int posicao;
    std::string comando;
    std::string efeito;
    int tempo;
    std::string texto;
    friend bool operator==(const StoredLine&, const StoredLine&) = default;
};

std::ostream& operator<<(std::ostream& out, const StoredLine& l)
{
    return out << l.posicao << " '" << l.comando << "' '" << l.efeito << "' " << l.tempo << " '"
               << l.texto << "'";
}

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Panel 3's lines in posicao order, read by a process of its own, as the
// next start of the program would read them.
std::vector<StoredLine> readBackInAnotherProcess()
{
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string report;
        dbf::Workspace ws;
        dbf::Status st = ws.open("ARQ", store::PNL003);
        if (st.ok())
            st = ws.table("ARQ")->attachIndex(store::INL003);
        if (!st.ok()) {
            report = "!" + st.message();
        } else {
            dbf::Table& t = *ws.table("ARQ");
            for (st = t.goTop(); st.ok() && !t.eof(); st = t.skip()) {
                report += std::to_string(std::lround(t.number("posicao"))) + "\t" +
                          trimmed(t.text("comando")) + "\t" + t.text("efeito") + "\t" +
                          std::to_string(std::lround(t.number("tempo"))) + "\t" +
                          trimmed(t.text("texto")) + "\n";
            }
        }
        (void)!::write(out[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n > 0)
            report.append(buf, std::size_t(n));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(report.starts_with("!")) << report;

    std::vector<StoredLine> lines;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find('\n', at);
        std::vector<std::string> f;
        std::size_t from = at;
        for (std::size_t tab; (tab = report.find('\t', from)) < end; from = tab + 1)
            f.push_back(report.substr(from, tab - from));
        f.push_back(report.substr(from, end - from));
        if (f.size() == 5)
            lines.push_back({std::stoi(f[0]), f[1], f[2], std::stoi(f[3]), f[4]});
        at = end + 1;
    }
    return lines;
}

class PainelEndToEnd : public lmrtest::WorkingFolder {};

TEST_F(PainelEndToEnd, LinesComposedWithTheKeyboardReachThePanelBySerialAndByTcp)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    const testsupport::ScopedEnv com1("LUMORA_COM1", pty.slaveName());
    net_test::LowPortListener listener;
    ASSERT_TRUE(listener.ok()) << "no port from 1 to 99 to listen on";

    testgui::BoxAnswerer boxes;
    boxes.answer({QMessageBox::Ok, QMessageBox::Ok});
    std::string onTheLine;
    std::string overTcp;

    const auto composeFirstLine = [](kit::TDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("  Adicionar Linhas no Painel 3"));
        keys(d, Qt::Key_Down, 3); // " ", "Fixa", "Rolar", "Subir"
        keys(d, Qt::Key_Tab);
        keys(d, Qt::Key_Down); // "Velocidade Rápida"
        keys(d, Qt::Key_Tab);
        type(d, "3");
        keys(d, Qt::Key_Tab); // to the page field
        type(d, "BOM DIA");
        keys(d, Qt::Key_Return);
        type(d, "PROMOCAO");
        keys(d, Qt::Key_Return);
        clickButton(d, "confirmar_button");
    };
    const auto composeSecondLine = [](kit::TDialog* d) {
        keys(d, Qt::Key_Down, 10); // "Horário"
        keys(d, Qt::Key_Tab);      // the speed list is not usable: the pause field
        type(d, "5");
        clickButton(d, "confirmar_button");
    };
    const auto send = [&](kit::TDialog* d, std::string& received, bool tcp) {
        clickButton(d, "enviar_painel_button");
        received = tcp ? listener.receive() : pty.read(kFrame.size());
        clickButton(d, "sair_button");
    };

    Operator op({
        {"", [](kit::TDialog*) { clickBarButton(3); }},
        {"painel_dialog", [](kit::TDialog* d) { clickButton(d, "nova_linha_button"); }},
        {"novalinha_dialog", composeFirstLine},
        {"painel_dialog", [](kit::TDialog* d) { clickButton(d, "nova_linha_button"); }},
        {"novalinha_dialog", composeSecondLine},
        {"painel_dialog", [&](kit::TDialog* d) { send(d, onTheLine, false); }},
        {"",
         [&](kit::TDialog*) {
             // The set-up's choice of TCP/IP, made in the configuration record.
             ASSERT_TRUE(store::ABRECFG().ok());
             dbf::Table& cfg = *dbf::workspace().table("CFG");
             ASSERT_TRUE(cfg.goTo(1).ok());
             ASSERT_TRUE(cfg.putLogical("vaicomm", false).ok());
             ASSERT_TRUE(cfg.putText("endTCPIP", "127.0.0.1").ok());
             ASSERT_TRUE(cfg.putNumber("nPortaIP", listener.port()).ok());
             ASSERT_TRUE(cfg.commit().ok());
             ASSERT_TRUE(dbf::workspace().close("CFG").ok());
             clickBarButton(3);
         }},
        {"painel_dialog", [&](kit::TDialog* d) { send(d, overTcp, true); }},
        {"", [](kit::TDialog*) { ui::OWND->end(); }},
    });
    ASSERT_TRUE(op.run());

    EXPECT_EQ(onTheLine, kFrame);
    EXPECT_EQ(overTcp, kFrame);
    ASSERT_EQ(boxes.records().size(), 2u);
    for (const testgui::BoxRecord& box : boxes.records()) {
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.title, QStringLiteral("  Informação "));
        EXPECT_EQ(box.text, QStringLiteral("  54 bytes Transmitidos   "));
    }
    EXPECT_EQ(readBackInAnotherProcess(),
              (std::vector<StoredLine>{{1, "Subir", "R", 3, "BOM DIA     PROMOCAO"},
                                       {2, "Hor\xE1rio", " ", 5, "Hor\xE1rio"}}));
}

TEST_F(PainelEndToEnd, EveryBarButtonAndMenuItemOpensItsPanelsEditor)
{
    std::vector<QString> titles;
    const auto record = [&titles](kit::TDialog* d) {
        titles.push_back(d->windowTitle());
        clickButton(d, "sair_button");
    };
    std::vector<Operator::Step> steps;
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        steps.push_back({"", [panel](kit::TDialog*) { clickBarButton(panel); }});
        steps.push_back({"painel_dialog", record});
        steps.push_back({"", [panel](kit::TDialog*) {
                             // "Configurar Painel n" of the first menu, after its separator.
                             ui::OWND->menu()->actions()[0]->menu()->actions()[panel]->trigger();
                         }});
        steps.push_back({"painel_dialog", record});
    }
    steps.push_back({"", [](kit::TDialog*) { ui::OWND->end(); }});
    Operator op(std::move(steps));
    ASSERT_TRUE(op.run());

    std::vector<QString> expected;
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        const QString title = QStringLiteral("  Manutenção em linhas do Painel %1").arg(panel);
        expected.insert(expected.end(), {title, title});
    }
    EXPECT_EQ(titles, expected);
}

} // namespace
