/*
 * Opens the kit's message boxes (information, stop and question) and checks what they show, what
 * they return and which window owns them. Each test queues its answers in a BoxAnswerer before the
 * box opens, because the call that opens the box has to be answered from outside the test's own
 * flow. Once the call is back, the test reads the box's icon, title, texts, buttons and owner from
 * records(). The later tests add real windows, since ownership and focus depend on which window is
 * active when the box opens.
 */
#include "platform/kit/dialog.h"
#include "platform/kit/msg_box.h"
#include "tests/support/gui_box_answerer.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;

struct BoxCase {
    std::string name;
    int kind; // 0 info, 1 stop, 2 question
    std::string title;
    QMessageBox::Icon icon;
    // Differs from title only where title is empty: the kit then puts its own word for the kind,
    // such as "Stop" for kind 1. A given title is expected with its blanks untouched.
    QString shownTitle;
    std::vector<Button> buttons;
    Button defaultButton;
};

// Any kind other than 0 and 1 opens the question. Its answer is dropped here, as the callers look
// at the box itself; QuestionAnswersYesOnlyForYes covers the result.
void showKind(int kind, const std::string& text, const std::string& title)
{
    if (kind == 0)
        kit::MSGINFO(text, title);
    else if (kind == 1)
        kit::MSGSTOP(text, title);
    else
        (void)kit::MSGNOYES(text, title);
}

TEST(MsgBox, IconTitleTextAndButtonsOfEachKind)
{
    const std::vector<BoxCase> cases = {
        {"info default title",
         0,
         "",
         QMessageBox::Information,
         "Information",
         {QMessageBox::Ok},
         QMessageBox::Ok},
        {"info own title",
         0,
         "  Informação ",
         QMessageBox::Information,
         "  Informação ",
         {QMessageBox::Ok},
         QMessageBox::Ok},
        {"stop default title",
         1,
         "",
         QMessageBox::Critical,
         "Stop",
         {QMessageBox::Ok},
         QMessageBox::Ok},
        {"stop own title",
         1,
         " Atenção ",
         QMessageBox::Critical,
         " Atenção ",
         {QMessageBox::Ok},
         QMessageBox::Ok},
        {"question default title",
         2,
         "",
         QMessageBox::Question,
         "Question",
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::No},
    };
    // The outer blanks and the CR LF are part of the check: the recorded text is compared whole,
    // so trimming or converting line ends in the kit would fail it.
    const std::string text = "  54 bytes Transmitidos   \r\nsegunda linha";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testgui::BoxAnswerer boxes;
        // NoButton names no particular button and stands for accepting the box's default one, as
        // with Enter.
        boxes.answer(QMessageBox::NoButton);
        showKind(c.kind, text, c.title);
        // Fatal on purpose: without a record, the index 0 below would read past the end.
        ASSERT_EQ(boxes.records().size(), 1u);
        const auto& r = boxes.records()[0];
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.title, c.shownTitle);
        EXPECT_EQ(r.text, QString::fromUtf8(text.c_str()));
        // Both lists are sorted copies, so the test fixes which buttons exist but not the order in
        // which they are recorded.
        std::vector<Button> sorted = r.buttons;
        std::vector<Button> expected = c.buttons;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        EXPECT_TRUE(r.modal);
    }
}

TEST(MsgBox, QuestionAnswersYesOnlyForYes)
{
    struct Case {
        const char* name;
        Button press;
        bool result;
    };
    // The third row ties the result to the default button: the question's default is No, so Enter
    // alone must give false.
    const Case cases[] = {
        {"yes", QMessageBox::Yes, true},
        {"no", QMessageBox::No, false},
        {"default button (Enter)", QMessageBox::NoButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testgui::BoxAnswerer boxes;
        boxes.answer(c.press);
        EXPECT_EQ(kit::MSGNOYES("Confirma ?"), c.result);
        EXPECT_EQ(boxes.records().size(), 1u);
    }
}

// The buttons speak the program's language, not Qt's English.
TEST(MsgBox, ButtonsReadInPortuguese)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {"question", 2, {"Sim", QString::fromUtf8("Não")}},
        {"information", 0, {"OK"}},
        {"stop", 1, {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::NoButton);
        showKind(c.kind, "texto", " Atenção ");
        ASSERT_EQ(boxes.records().size(), 1u);
        std::vector<QString> shown = boxes.records()[0].buttonTexts;
        std::vector<QString> expected = c.texts;
        // Sorted for the same reason as the buttons above: the order on screen is not part of the
        // check.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

TEST(MsgBox, OwnedByTheActiveWindow)
{
    // Two windows, each active in turn: the box goes to the active one, not
    // to the one shown last.
    QWidget first;
    first.setObjectName("first_window");
    first.setWindowTitle("primeira");
    first.setGeometry(0, 0, 200, 100);
    QWidget second;
    second.setObjectName("second_window");
    second.setWindowTitle("segunda");
    second.setGeometry(300, 0, 200, 100);
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    struct Case {
        const char* name;
        QWidget* active;
        // The owner is recognised by its window title, so the windows in this test need titles
        // that differ.
        QString owner;
    };
    const Case cases[] = {{"first", &first, "primeira"}, {"second", &second, "segunda"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // activateWindow() is a request to the window system, while setActiveWindow() sets Qt's
        // own notion of the active window. The wait that follows runs the event loop until Qt
        // reports the wanted window, so the box cannot open while the previous case's window still
        // counts as active.
        c.active->activateWindow();
        QApplication::setActiveWindow(c.active);
        QTRY_COMPARE(QApplication::activeWindow(), c.active);
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        kit::MSGINFO("texto");
        ASSERT_EQ(boxes.records().size(), 1u);
        EXPECT_EQ(boxes.records()[0].ownerTitle, c.owner);
    }

    // A box from inside a modal dialog (a validation's) belongs to the dialog.
    kit::TDialog dialog(150, 100, 250, 400, "  Diálogo", &second, nullptr,
                        kit::DialogStyle::Standard, "owner_dialog");
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    // Queued before activate(), which does not come back until the dialog ends. The timer fires
    // inside the dialog's loop, so the stop box opens while the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        // EXPECT rather than ASSERT: an early return from the lambda would skip end() and leave
        // the dialog's loop running.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        kit::MSGSTOP("texto");
        dialog.end();
    });
    dialog.activate();
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].ownerTitle, QString::fromUtf8("  Diálogo"));
}

// The window that owned a box is active again when the box closes, also
// without a window manager to hand the focus back (the tests' X server runs
// none): otherwise the keyboard would reach no window of the program.
TEST(MsgBox, OwnerIsActiveAgainOnceTheBoxIsClosed)
{
    QWidget owner;
    owner.setObjectName("owner_window");
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    owner.activateWindow();
    // The owner must be active before the first box opens. Later cases rely on the check at the
    // end of the loop, which leaves the owner active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    struct Case {
        const char* name;
        std::function<void()> show;
        Button answer;
    };
    const Case cases[] = {
        {"information", [] { kit::MSGINFO("texto", "  Informação "); }, QMessageBox::Ok},
        {"stop", [] { kit::MSGSTOP("texto", " Atenção"); }, QMessageBox::Ok},
        {"question", [] { (void)kit::MSGNOYES("texto", " Atenção"); }, QMessageBox::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testgui::BoxAnswerer boxes;
        boxes.answer(c.answer);
        c.show();
        ASSERT_EQ(boxes.records().size(), 1u);
        // Activation arrives through the event loop, so it is waited for instead of being read
        // right after the box closes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }));
    }
}

} // namespace
