// The line editor on a panel of 999 lines, on a real X server: opening it up
// to its first painted grid should take under 50 ms, storing a line at
// position 1 of 998 with the grid painted again under one screen frame
// (16 ms), and a repaint of the grid should cost the same whatever the
// length of the list, since painting visits only the rows on the screen.
//
// Without a DISPLAY the benchmark starts itself again under xvfb-run.
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/app.h"
#include "platform/kit/browse.h"
#include "platform/kit/dialog.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/novalinha.h"
#include "ui/painel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Tells when the editor's grid has finished a paint.
class BenchApplication : public kit::TApplication {
public:
    using kit::TApplication::TApplication;

    std::function<void()> afterGridPaint;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const bool handled = kit::TApplication::notify(receiver, event);
        if (paint && afterGridPaint && receiver->parent() != nullptr &&
            receiver->parent()->objectName() == QStringLiteral("linhas_browse")) {
            afterGridPaint();
        }
        return handled;
    }
};

BenchApplication* g_app = nullptr;

// A data directory as start-up leaves it, entered for the whole run, with
// `lines` lines in panel 1's table.
class DataDir {
public:
    DataDir()
    {
        std::string templ = (fs::temp_directory_path() / "lumora-bench-ui-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr)
            std::abort();
        m_dir = templ;
        fs::current_path(m_dir);
        if (!store::VERARQ().ok())
            std::abort();
    }
    ~DataDir()
    {
        (void)dbf::workspace().closeAll();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    static void fill(int lines)
    {
        dbf::Workspace ws;
        if (!ws.open("ARQ", store::PNL001).ok())
            std::abort();
        dbf::Table& t = *ws.table("ARQ");
        (void)t.attachIndex(store::INL001);
        (void)t.zap();
        for (int i = 1; i <= lines; ++i) {
            (void)t.append();
            (void)t.putNumber("posicao", i);
            (void)t.putText("comando", i % 3 == 0 ? "Abrir Centro" : "Fixa");
            (void)t.putText("efeito", "R");
            (void)t.putNumber("tempo", i % 10);
            (void)t.putText("texto", std::string(200, char('A' + i % 26)));
        }
        (void)t.commit();
    }

private:
    fs::path m_dir;
};

// Opening PAINEL up to the end of the grid's first paint.
void BM_OpenEditorToFirstPaintedGrid(benchmark::State& state)
{
    DataDir::fill(int(state.range(0)));
    for (auto _ : state) {
        Clock::time_point painted{};
        g_app->afterGridPaint = [&] {
            if (painted != Clock::time_point{})
                return;
            painted = Clock::now();
            QTimer::singleShot(0, [] {
                if (auto* d = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget()))
                    d->end();
            });
        };
        const Clock::time_point start = Clock::now();
        ui::PAINEL("Painel 1");
        g_app->afterGridPaint = {};
        if (painted == Clock::time_point{}) {
            state.SkipWithError("the grid was never painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
BENCHMARK(BM_OpenEditorToFirstPaintedGrid)
    ->Arg(999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Runs `body` with the editor of panel 1 open and its grid on the screen.
void withOpenEditor(const std::function<void(kit::TDialog&, kit::TBrowse&)>& body)
{
    bool ran = false;
    g_app->afterGridPaint = [&] {
        if (ran)
            return;
        ran = true;
        QTimer::singleShot(0, [&] {
            g_app->afterGridPaint = {};
            auto* d = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget());
            if (d == nullptr)
                return;
            body(*d, *d->findChild<kit::TBrowse*>(QStringLiteral("linhas_browse")));
            d->end();
        });
    };
    ui::PAINEL("Painel 1");
    g_app->afterGridPaint = {};
}

// "Confirmar" of a line inserted at position 1 of 998: every line raised,
// the new one stored and committed, and the grid painted again from its
// first line. Between rounds the line goes again, untimed.
void BM_StoreAtPosition1WithGridRefreshed(benchmark::State& state)
{
    DataDir::fill(int(state.range(0)));
    withOpenEditor([&](kit::TDialog& dialog, kit::TBrowse& grid) {
        ui::EditorContext editor;
        editor.QUALPAINEL = "Painel 1";
        editor.XINSERIR = true;
        editor.NOVAINSERT = 1;
        editor.OPAINEL = &dialog;
        editor.OLBX = &grid;
        dbf::Table& arq = *dbf::workspace().table("ARQ");
        for (auto _ : state) {
            ui::LineEntryContext entry(editor);
            entry._PADRAO = "Fixa";
            entry._LINHA = "NOVA LINHA  ";
            if (!ui::GRAVALINHA(entry)) {
                state.SkipWithError("the line was not stored");
                break;
            }
            grid.viewport()->repaint();
            state.PauseTiming();
            (void)arq.goTop();
            (void)arq.deleteRecord();
            (void)arq.pack();
            for ((void)arq.goTop(); !arq.eof(); (void)arq.skip())
                (void)arq.putNumber("posicao", arq.number("posicao") - 1);
            (void)arq.commit();
            state.ResumeTiming();
        }
    });
}
BENCHMARK(BM_StoreAtPosition1WithGridRefreshed)->Arg(998)->Unit(benchmark::kMillisecond);

// One repaint of the whole grid; the same at 100 and at 999 lines.
void BM_RepaintGrid(benchmark::State& state)
{
    DataDir::fill(int(state.range(0)));
    withOpenEditor([&](kit::TDialog&, kit::TBrowse& grid) {
        grid.pageDown(); // a page away from the top, as an operator scrolls
        for (auto _ : state)
            grid.viewport()->repaint();
    });
}
BENCHMARK(BM_RepaintGrid)->Arg(100)->Arg(999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1024x768x24 -nolisten tcp")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("xvfb-run", args.data());
        std::perror("bench_ui: xvfb-run");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qtArgc = 1;
    BenchApplication app(qtArgc, argv);
    g_app = &app;
    const DataDir dir;
    ui::PFONTES();
    ui::PVIDEO = QGuiApplication::primaryScreen()->geometry().width();
    kit::WindowOptions options;
    options.bottom = 550;
    options.right = 750;
    options.title = "Lumora";
    kit::TWindow main(options);
    main.show();
    ui::OWND = &main;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui::OWND = nullptr;
    return 0;
}
