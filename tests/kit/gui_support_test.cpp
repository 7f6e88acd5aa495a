/*
 * Tests the support code for GUI tests: private X servers of a chosen screen size, and the
 * answerer that closes message boxes on a test's behalf. Answers are queued before the code that
 * opens a box runs. A box without an answer, or an answer without a box, must fail the test.
 */
#include "platform/kit/msg_box.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/gui_test_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(GuiSupport, PrivateServerOfAGivenWidth)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{799, 600}, Case{800, 600}, Case{1280, 1024}}) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(testgui::startPrivateXServer(c.width, c.height));
        ASSERT_NE(testgui::application(), nullptr);
        EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(c.width, c.height));
        // The new server takes windows and boxes like the first one.
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        kit::MSGSTOP("tela");
        EXPECT_EQ(boxes.records().size(), 1u);
    }
    // Puts the default server back, so that tests running later in this process do not get the
    // last private screen.
    ASSERT_TRUE(testgui::restoreDefaultXServer());
    EXPECT_GE(QGuiApplication::primaryScreen()->geometry().width(), 800);
}

TEST(GuiSupport, UnexpectedBoxFailsTheTestAndIsClosed)
{
    bool answered = true;
    // Passes if the block reports exactly one non-fatal failure with this text. Starting answered
    // at true makes the No visible.
    EXPECT_NONFATAL_FAILURE(
        {
            testgui::BoxAnswerer boxes;
            answered = kit::MSGNOYES("Apagar tudo ?");
        },
        "unexpected message box");
    // Closed with its escape button: No.
    EXPECT_FALSE(answered);
}

TEST(GuiSupport, ExpectedBoxThatNeverCameFailsTheTest)
{
    // The answerer lives inside the block because its destructor reports the unused answer.
    EXPECT_NONFATAL_FAILURE(
        {
            testgui::BoxAnswerer boxes;
            boxes.answer(QMessageBox::Ok);
        },
        "never appeared");
    EXPECT_NONFATAL_FAILURE(
        {
            testgui::BoxAnswerer boxes;
            boxes.answer(QMessageBox::Ok);
            (void)boxes.waitForBoxes(1, 200);
        },
        "waited 200 ms");
}

} // namespace
