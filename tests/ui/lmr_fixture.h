#pragma once

#include "platform/dbf/workspace.h"
#include "platform/kit/settings.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/support/gui_test_main.h"
#include "ui/fonts.h"
#include "ui/lmr.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lmrtest {

// The eighteen data files VERARQ makes.
inline std::vector<std::string> dataFiles()
{
    std::vector<std::string> files{store::D00CFG, store::D00ENV};
    for (int panel = 1; panel <= store::kPanelCount; ++panel)
        files.push_back(store::panelFiles(panel).table);
    for (int panel = 1; panel <= store::kPanelCount; ++panel)
        files.push_back(store::panelFiles(panel).index);
    return files;
}

inline bool allDataFilesExist()
{
    for (const std::string& file : dataFiles()) {
        if (!std::filesystem::exists(file)) {
            return false;
        }
    }
    return true;
}

// Runs MAIN; once the main window runs its event loop with no box or dialog
// open, calls `whileRunning` and then closes the window (if it is still
// open). True when that moment came.
class MainRun {
public:
    explicit MainRun(std::function<void()> whileRunning) : m_whileRunning(std::move(whileRunning))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    }

    bool run()
    {
        m_elapsed.start();
        m_timer.start();
        ui::MAIN();
        m_timer.stop();
        return m_reached;
    }

    // Whether every data file stood when the window's event loop began.
    bool filesExistedAtFirstInput = false;

private:
    void poll()
    {
        if (m_reached) {
            return;
        }
        if (m_elapsed.elapsed() > 30000) {
            ADD_FAILURE() << "the main window did not come up";
            m_reached = true;
            if (ui::OWND != nullptr) {
                ui::OWND->end();
            }
            return;
        }
        // MAIN is called outside any event loop: the main window's own loop is
        // the first one. Events handled before it (the first paint) do not
        // count as the window taking input.
        if (ui::OWND == nullptr || !ui::OWND->isVisible() ||
            QThread::currentThread()->loopLevel() != 1 ||
            QApplication::activeModalWidget() != nullptr) {
            return;
        }
        m_reached = true;
        filesExistedAtFirstInput = allDataFilesExist();
        m_whileRunning();
        if (ui::OWND != nullptr && ui::OWND->isVisible()) {
            ui::OWND->end();
        }
    }

    std::function<void()> m_whileRunning;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    bool m_reached = false;
};

// Runs each test in a fresh temporary folder as the working directory, where
// the program makes its "ARQUIVOS" data directory, and gives the start the
// day 18 September 2004 (a Saturday).
class WorkingFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        char dir[] = "/tmp/lumora-ui-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        std::filesystem::current_path(m_dir);
        ui::setTodaySource([] { return QDate(2004, 9, 18); });
    }

    void TearDown() override
    {
        ui::setTodaySource({});
        ui::screens() = ui::defaultScreens();
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        if (m_screenChanged) {
            EXPECT_TRUE(testgui::restoreDefaultXServer());
        }
    }

    // A private X server whose screen is `width` pixels wide, for this test.
    void useScreen(int width, int height = 768)
    {
        ASSERT_TRUE(testgui::startPrivateXServer(width, height));
        m_screenChanged = true;
    }

    [[nodiscard]] const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
    bool m_screenChanged = false;
};

// A main window to own the dialogs, the fonts, and the data files, as
// start-up leaves them, without MAIN's event loop. Every table is closed
// afterwards.
class DialogOwner : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        ASSERT_TRUE(store::VERARQ().ok());
    }

    void TearDown() override
    {
        (void)dbf::workspace().closeAll();
        m_main.reset();
        ui::OWND = nullptr;
        WorkingFolder::TearDown();
    }

    void startProgram()
    {
        kit::setDateFormat("dd/mm/yyyy");
        kit::setEpoch(1930);
        kit::setConfirm(true);
        ui::PFONTES();
        ui::PVIDEO = QGuiApplication::primaryScreen()->geometry().width();
        kit::WindowOptions options;
        options.bottom = 550;
        options.right = 750;
        options.title = "main";
        m_main = std::make_unique<kit::TWindow>(options);
        m_main->show();
        ui::OWND = m_main.get();
    }

    std::unique_ptr<kit::TWindow> m_main;
};

} // namespace lmrtest
