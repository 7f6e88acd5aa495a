#include "tests/ui/lmr_fixture.h"

#include "platform/kit/msg_bar.h"
#include "platform/kit/window.h"
#include "tests/support/gui_box_answerer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The desktop's opener is replaced by a script of the test's own on PATH,
// which writes down what it was started with: no browser can run here.
class LmrWebSiteTest : public lmrtest::WorkingFolder {
protected:
    void SetUp() override
    {
        lmrtest::WorkingFolder::SetUp();
        const char* path = std::getenv("PATH");
        m_oldPath = path != nullptr ? path : "";
        m_bin = dir() / "bin";
        fs::create_directory(m_bin);
        m_record = dir() / "opened.txt";
    }

    void TearDown() override
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        lmrtest::WorkingFolder::TearDown();
    }

    void installOpener()
    {
        const fs::path script = m_bin / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << m_record.string()
                              << ".tmp'\n/bin/mv '" << m_record.string() << ".tmp' '"
                              << m_record.string() << "'\n";
        ::chmod(script.c_str(), 0755);
    }

    // Only the test's folder: no opener at all unless installOpener() put one there.
    void usePathOfTest() { ::setenv("PATH", m_bin.c_str(), 1); }

    std::string waitForRecord()
    {
        QElapsedTimer t;
        t.start();
        while (!fs::exists(m_record) && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5); // the opener is another process: nothing to wait on here
        }
        std::ifstream in(m_record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs MAIN and calls `action` from the main window's event loop.
    void whileMainWindowRuns(const std::function<void()>& action)
    {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || ui::OWND == nullptr || !ui::OWND->isVisible() ||
                QThread::currentThread()->loopLevel() != 1) {
                return;
            }
            done = true;
            action();
            ui::OWND->end();
        });
        poll.start(5);
        ui::MAIN();
        EXPECT_TRUE(done);
    }

    static kit::TMsgItem* siteItem()
    {
        return ui::OWND->findChild<kit::TMsgItem*>(QStringLiteral("site_item"));
    }

    fs::path m_bin;
    fs::path m_record;
    std::string m_oldPath;
};

TEST_F(LmrWebSiteTest, LeftClickOnTheSiteStartsTheDesktopsOpenerWithTheAddress)
{
    installOpener();
    usePathOfTest();
    std::string opened;
    whileMainWindowRuns([&] {
        kit::TMsgItem* site = siteItem();
        ASSERT_NE(site, nullptr);
        QTest::mouseClick(site, Qt::LeftButton);
        opened = waitForRecord();
    });
    // One argument: the address, handed over as it is, no shell between.
    EXPECT_EQ(opened, "1|https://www.lumora.example/|");
}

TEST_F(LmrWebSiteTest, NoBrowserShowsNothingAndTheProgramGoesOn)
{
    usePathOfTest();            // holds no opener
    testgui::BoxAnswerer boxes; // a box that turns up fails the test
    whileMainWindowRuns([&] {
        kit::TMsgItem* site = siteItem();
        ASSERT_NE(site, nullptr);
        QTest::mouseClick(site, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui::OWND->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    });
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_FALSE(fs::exists(m_record));
}

} // namespace
