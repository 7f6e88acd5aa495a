#pragma once

#include "tests/support/gui_test_main.h"
#include "ui/lmr.h"

#include <QDate>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace lmrtest {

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

} // namespace lmrtest
