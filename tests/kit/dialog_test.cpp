/*
 * Checks kit dialogs from the outside: where they open, what ends them, and how focus, validation
 * and enable conditions work together. A typical test builds a dialog with makeDialog, puts
 * controls on it, and hands runOpen a lambda that plays keys and clicks inside the modal loop
 * while activate() is still waiting. Callbacks given to the dialog and its controls count their
 * calls in captured locals, and the expectations compare those counts with the focused control.
 * State of the open dialog has to be read inside the lambda, because runOpen removes the end
 * condition and ends the dialog as soon as the lambda returns. Tables of cases build a fresh
 * dialog for each row, so focus, last key and counters do not carry over.
 */
#include "platform/kit/check_box.h"
#include "platform/kit/color.h"
#include "platform/kit/combo_box.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/get.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/meter.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "tests/kit/dialog_helpers.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kittest::runOpen;

// One font shared by all the dialogs here. They are given its address, so it has to outlive them;
// a local or temporary font in makeDialog would leave them with a dangling pointer.
const kit::TFont& dialogFont()
{
    // A function-local static is built at the first call and not during static initialisation,
    // which comes before main().
    static const kit::TFont font("MS Sans Serif", 0, 14);
    return font;
}

// The four edges are screen pixels in the order top, left, bottom, right, not x, y, width, height.
// The defaults give a client area 345 wide (345 - 0) and 350 high (350 - 0).
std::unique_ptr<kit::TDialog> makeDialog(int top = 0, int left = 0, int bottom = 350,
                                         int right = 345, QWidget* owner = nullptr,
                                         kit::DialogStyle style = kit::DialogStyle::Standard)
{
    return std::make_unique<kit::TDialog>(top, left, bottom, right, "  Teste", owner, &dialogFont(),
                                          style, "test_dialog");
}

// Controls are placed in units of two pixels, row before column, while the dialog itself is
// measured in pixels. Row 40 and column 75 become the point (150, 80), and a size of 50 by 8
// becomes 100 by 16 pixels.
TEST(Dialog, ControlUnitsAreTwoPixelsFromTheClientAreaCorner)
{
    auto dlg = makeDialog();
    bool flag = false;
    std::string text = "x";
    struct Case {
        const char* name;
        QWidget* widget;
        // False where the height passed to the constructor is not the height of the closed widget.
        bool exactHeight;
    };
    auto* label = new kit::TLabel(dlg.get(), "label", 40, 75, "Texto", 50, 8);
    auto* button = new kit::TPushButton(dlg.get(), "button", 40, 75, 50, 8, "Botão");
    auto* check = new kit::TCheckBox(dlg.get(), "check", 40, 75, 50, 8, "Caixa", flag);
    // The group box takes its bottom and right edges where the others take a width and a height:
    // 125 - 75 = 50 wide and 48 - 40 = 8 high, so the same expectations fit it.
    auto* group = new kit::TGroupBox(dlg.get(), "group", 40, 75, 48, 125, " Grupo ");
    auto* edit = new kit::TMultiGet(dlg.get(), "edit", 40, 75, 50, 8, text);
    auto* meter = new kit::TMeter(dlg.get(), "meter", 40, 75, 50, 8, 10);
    // The 45 units given here would be 90 pixels, which is not checked against the widget: its
    // height follows the font.
    auto* combo = new kit::TComboBox(dlg.get(), "combo", 40, 75, 50, 45, {"a", "b"}, text);
    const std::vector<Case> cases = {
        {"label", label, true},
        {"push button", button, true},
        {"check box", check, true},
        {"group box", group, true},
        {"multi-line edit", edit, true},
        {"meter", meter, true},
        {"drop-down list (height from its font)", combo, false},
    };
    runOpen(*dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Subtracting the dialog's own origin makes the result independent of where the window
            // was placed, and mapping through the screen holds even for a widget nested inside
            // another one.
            const QPoint onScreen =
                c.widget->mapToGlobal(QPoint(0, 0)) - dlg->mapToGlobal(QPoint(0, 0));
            EXPECT_EQ(onScreen, QPoint(150, 80));
            EXPECT_EQ(c.widget->width(), 100);
            if (c.exactHeight) {
                EXPECT_EQ(c.widget->height(), 16);
            }
            EXPECT_TRUE(c.widget->isVisible());
        }
    });
}

// AtCorner uses the given top and left as the screen position; Centred uses the four edges for the
// size alone.
TEST(Dialog, OpensAtItsCornerOrCentredOnTheWholeScreen)
{
    QWidget owner;
    owner.setObjectName("owner");
    owner.setGeometry(0, 0, 300, 200); // the owner is off-centre: centring is on the screen
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The full geometry is used, not availableGeometry(), so space reserved by panels does not
    // shift the expected centre.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        int top, left, bottom, right;
        kit::Placement placement;
        QPoint expected;
    };
    // The edges are listed top first but QPoint takes x first, so top 145 and left 130 are
    // expected as {130, 145}. For the centred case a screen of 1280 by 1024 would give x = (1280 -
    // 550) / 2 = 365 and y = (1024 - 320) / 2 = 352.
    const Case cases[] = {
        {"set-up dialog at its corner", 145, 130, 465, 680, kit::Placement::AtCorner, {130, 145}},
        {"clock dialog at its corner", 128, 225, 478, 570, kit::Placement::AtCorner, {225, 128}},
        {"set-up dialog centred",
         0,
         0,
         320,
         550,
         kit::Placement::Centred,
         {(screen.width() - 550) / 2, (screen.height() - 320) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog(c.top, c.left, c.bottom, c.right, &owner);
        runOpen(
            *dlg,
            [&] {
                // Lets move and resize events that are still queued arrive before the geometry is
                // read.
                QCoreApplication::processEvents();
                EXPECT_EQ(dlg->frameGeometry().topLeft(), c.expected);
                EXPECT_EQ(dlg->size(), QSize(c.right - c.left, c.bottom - c.top));
                EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
            },
            c.placement);
    }
}

// The same click is sent twice, once with the dialog open and once after it has ended, and only
// the second may count.
TEST(Dialog, OwnerTakesNoInputWhileTheDialogIsOpen)
{
    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    auto* ownerButton = new QPushButton("owner button", &owner);
    ownerButton->setGeometry(10, 10, 120, 30);
    int ownerClicks = 0;
    QObject::connect(ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    auto dlg = makeDialog(300, 400, 500, 700, &owner);
    runOpen(*dlg, [&] {
        // Through the window system, where modality is enforced.
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ownerButton->geometry().center());
        // Gives a click that got past the modality time to reach the button; without this the
        // count could be zero merely because the event was still queued.
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(ownerClicks, 0);
    // This also proves that the position and the route of the first click were right: a click that
    // missed the button would have left the count at zero in both halves.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      ownerButton->geometry().center());
    EXPECT_EQ(ownerClicks, 1) << "the owner takes input again once the dialog has ended";
}

// The dialogs are only constructed here, never opened: flags, palette, font and fixed size have to
// be in place before activate().
TEST(Dialog, DefaultStyleColoursAndStyleZero)
{
    auto standard = makeDialog();
    const Qt::WindowFlags flags = standard->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Qt has no flag for a fixed size; a window whose minimum and maximum sizes are equal cannot
    // be resized.
    EXPECT_EQ(standard->minimumSize(), standard->maximumSize()) << "not resizable";
    EXPECT_EQ(standard->palette().color(QPalette::Window), kit::sysColor(kit::COLOR_BTNFACE));
    EXPECT_EQ(standard->palette().color(QPalette::WindowText), kit::sysColor(kit::COLOR_BTNTEXT));
    EXPECT_EQ(standard->font().pixelSize(), dialogFont().qfont().pixelSize());

    auto plain = makeDialog(0, 0, 125, 345, nullptr, kit::DialogStyle::None);
    EXPECT_TRUE(plain->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(plain->windowFlags() & Qt::WindowCloseButtonHint);
    // The title is kept even though a frameless window has no caption to show it in.
    EXPECT_EQ(plain->windowTitle(), QString("  Teste"));
}

// Names the control a case is about. The table cannot hold pointers, because the controls are
// created anew for each case.
enum class Focused {
    Button,
    CheckBox,
    EntryField,
    ReadOnlyEntryField,
    MultiLine,
    ReadOnlyMultiLine
};

// What counts is whether the focused control can be edited: Esc is kept from the dialog by an
// editable field, and the same kind of field set to read-only lets it through.
TEST(Dialog, EscEndsFromAPushButtonOrCheckBoxButNotFromAnEditableField)
{
    struct Case {
        const char* name;
        Focused focused;
        bool ends;
    };
    const Case cases[] = {
        {"push button", Focused::Button, true},
        {"check box", Focused::CheckBox, true},
        {"entry field", Focused::EntryField, false},
        {"read-only entry field", Focused::ReadOnlyEntryField, true},
        {"multi-line edit", Focused::MultiLine, false},
        {"read-only multi-line edit", Focused::ReadOnlyMultiLine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        bool flag = false;
        std::string text = "abc";
        std::string memo = "memo";
        std::string readOnlyText = "fixo";
        auto* button = new kit::TPushButton(dlg.get(), "button", 10, 10, 50, 12, "Sair");
        auto* check = new kit::TCheckBox(dlg.get(), "check", 30, 10, 50, 8, "Caixa", flag);
        kit::GetOptions get;
        get.oWnd = dlg.get();
        get.lPixel = true;
        get.nRow = 50;
        get.nCol = 10;
        get.nWidth = 40;
        get.nHeight = 10;
        get.bSetGet = text;
        get.objectName = "get";
        auto* field = new kit::TGet(get);
        // The options are reused for the second field, which therefore keeps the owner, column and
        // size of the first; only the row, the bound text, the read-only flag and the name change.
        get.nRow = 65;
        get.bSetGet = readOnlyText;
        get.lReadOnly = true;
        get.objectName = "get_readonly";
        auto* readOnlyField = new kit::TGet(get);
        auto* multi = new kit::TMultiGet(dlg.get(), "multi", 80, 10, 100, 20, memo);
        auto* readOnlyMulti =
            new kit::TMultiGet(dlg.get(), "multi_readonly", 110, 10, 100, 20, memo);
        readOnlyMulti->setReadOnlyField(true);
        // The base type is enough, as giveFocus() and widget() are all the test needs from the
        // chosen control.
        kit::TControl* target = nullptr;
        switch (c.focused) {
        case Focused::Button: target = button; break;
        case Focused::CheckBox: target = check; break;
        case Focused::EntryField: target = field; break;
        case Focused::ReadOnlyEntryField: target = readOnlyField; break;
        case Focused::MultiLine: target = multi; break;
        case Focused::ReadOnlyMultiLine: target = readOnlyMulti; break;
        }
        bool stillOpen = false;
        runOpen(*dlg, [&] {
            target->giveFocus();
            // A failed ASSERT leaves only this lambda, not the test: runOpen still ends the
            // dialog, and stillOpen keeps its initial false.
            ASSERT_EQ(dlg->focusWidget(), target->widget());
            kittest::key(*dlg, Qt::Key_Escape);
            QCoreApplication::processEvents();
            // Must be read here, since runOpen ends a dialog that is still visible once the lambda
            // is done.
            stillOpen = dlg->isVisible();
        });
        EXPECT_EQ(!stillOpen, c.ends);
    }
}

// A condition set with setValid is asked on each way of ending, so close box, Esc and end() must
// give the same result. The refusing case still finishes, because runOpen clears the condition
// before its own end().
TEST(Dialog, CloseBoxEndsItUnlessTheDialogRefuses)
{
    struct Case {
        const char* name;
        bool mayEnd;
    };
    const Case cases[] = {{"no condition", true}, {"condition refuses", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        new kit::TPushButton(dlg.get(), "button", 10, 10, 50, 12, "Sair");
        if (!c.mayEnd)
            dlg->setValid([] { return false; });
        bool openAfterCloseBox = false;
        bool openAfterEscAndEnd = false;
        runOpen(*dlg, [&] {
            // No window manager runs on the test's X server to draw a close
            // box; QWindow::close() takes the route its WM_DELETE_WINDOW takes
            // (the platform window's close request).
            dlg->windowHandle()->close();
            QCoreApplication::processEvents();
            openAfterCloseBox = dlg->isVisible();
            // A dialog that has ended is hidden, so there is nothing left to refuse the two
            // further attempts, and openAfterEscAndEnd stays false as the case expects.
            if (!openAfterCloseBox)
                return;
            kittest::key(*dlg, Qt::Key_Escape);
            dlg->end();
            // One look covers both attempts: the dialog is still visible only if neither Esc nor
            // end() got through.
            openAfterEscAndEnd = dlg->isVisible();
        });
        EXPECT_EQ(openAfterCloseBox, !c.mayEnd);
        EXPECT_EQ(openAfterEscAndEnd, !c.mayEnd) << "Esc and end() are refused alike";
    }
}

// Alt+F4 is the close box's key: the window manager's where one runs, the
// kit's own where none does (as on the test's X server). It ends the dialog
// like the close box, from any control, an entry field too.
TEST(Dialog, AltF4EndsItLikeTheCloseBox)
{
    struct Case {
        const char* name;
        bool mayEnd;
        bool fromField;
    };
    const Case cases[] = {
        {"from a push button", true, false},
        {"from an entry field", true, true},
        {"condition refuses", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = makeDialog();
        // Created first, the field has the focus at opening, so the button cases have to move it
        // explicitly. It answers false to escEndsDialog(), which shows that Alt+F4 is not held
        // back by the rule for Esc.
        auto* field = new kittest::StandInField(dlg.get(), "field", 5, 10);
        auto* button = new kit::TPushButton(dlg.get(), "button", 20, 10, 50, 12, "Sair");
        if (!c.mayEnd)
            dlg->setValid([] { return false; });
        bool openAfter = false;
        runOpen(*dlg, [&] {
            (c.fromField ? static_cast<QWidget*>(field) : button)->setFocus();
            kittest::key(*dlg, Qt::Key_F4, Qt::AltModifier);
            QCoreApplication::processEvents();
            openAfter = dlg->isVisible();
        });
        EXPECT_EQ(openAfter, !c.mayEnd);
    }
}

// The action given to setInit runs inside activate(), after the window is up, and can itself bring
// about the end: the first end() is refused while done is false, the second succeeds once it is
// true.
TEST(Dialog, ActionAfterFirstPaintRunsOnceAndMayEndADialogThatRefusedToClose)
{
    // The progress dialog: no caption, refuses to close until its work is done.
    auto dlg = makeDialog(0, 0, 125, 345, nullptr, kit::DialogStyle::None);
    bool done = false;
    int runs = 0;
    bool visibleWhenRun = false;
    // The condition reads done by reference each time it is asked, so changing the variable is
    // enough to release the dialog.
    dlg->setValid([&] { return done; });
    dlg->setInit([&] {
        ++runs;
        visibleWhenRun = dlg->isVisible();
        dlg->repaint(); // painting again does not run it again
        // Delivers paint and other events queued by now; if one of them started the action again,
        // runs would reach 2.
        QCoreApplication::processEvents();
        dlg->end(); // refused: the work is not done
        EXPECT_TRUE(dlg->isVisible());
        done = true;
        dlg->end();
    });
    // activate() is called directly because the action does the ending. runOpen would clear the
    // condition and end the dialog itself, hiding whether the action managed to.
    dlg->activate(kit::Placement::Centred);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(visibleWhenRun);
    EXPECT_FALSE(dlg->isVisible());
}

// grab() renders the widget into a pixmap through the normal paint code, so a paint event alone is
// no proof that the user can see the dialog. The action has to stay pending until the window
// itself is painted.
TEST(Dialog, ActionAfterFirstPaintWaitsForThePaintOnTheScreen)
{
    auto dlg = makeDialog();
    int runs = 0;
    dlg->setInit([&] { ++runs; });
    // A picture of the dialog taken before it opens paints it off the screen.
    (void)dlg->grab();
    // An action wrongly queued by the off-screen paint would run here and make the count 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    // QTRY_COMPARE keeps the event loop turning until the count is 1 or its timeout passes, so the
    // test does not depend on how soon the first paint comes.
    runOpen(*dlg, [&] { QTRY_COMPARE(runs, 1); });
    EXPECT_EQ(runs, 1);
}

// A field with a validation, a normal push button and a cancel-type push button.
struct ValidationFixture {
    // The dialog is the Qt parent of the two fields and deletes them, which is why they are held
    // as plain pointers and never deleted here.
    std::unique_ptr<kit::TDialog> dlg = makeDialog();
    std::string value;
    kittest::StandInField* before = nullptr;
    kittest::StandInField* field = nullptr;
    kit::TPushButton* normal = nullptr;
    kit::TPushButton* cancel = nullptr;
    // The answer the validation gives. It starts as a refusal, so a test has to set it to true
    // before the focus can leave the field by a validated route.
    bool accept = false;
    // Counts each time the validation is asked, whatever it answers.
    int validations = 0;
    int normalActions = 0;
    int cancelActions = 0;

    // The callbacks capture this, so the fixture must stay at the address where it was built; the
    // tests keep it as a local and refer to it from their lambdas.
    ValidationFixture()
    {
        // This field comes first in the creation order, so going backwards from the validated
        // field has a real target, and a refusal there is not mistaken for having nowhere to go.
        before = new kittest::StandInField(dlg.get(), "before", 5, 10);
        field = new kittest::StandInField(dlg.get(), "field", 20, 10, &value);
        field->setValid([this] {
            ++validations;
            return accept;
        });
        normal = new kit::TPushButton(dlg.get(), "normal", 40, 10, 50, 12, "Confirmar",
                                      [this] { ++normalActions; });
        cancel = new kit::TPushButton(dlg.get(), "cancel", 40, 70, 50, 12, "Sair",
                                      [this] { ++cancelActions; });
        cancel->setCancel(true);
    }
};

// Each attempt to leave the field asks the validation exactly once. The count goes 1 for the
// click, 2 for Tab and 3 for Up, all refused, then 4 for the click that is accepted and acts.
TEST(Dialog, RefusedValidationKeepsTheFocusAndBlocksANormalButton)
{
    ValidationFixture f;
    runOpen(*f.dlg, [&] {
        f.field->giveFocus();
        kittest::type(*f.dlg, "abc");
        kittest::click(f.normal);
        EXPECT_EQ(f.validations, 1);
        EXPECT_EQ(f.normalActions, 0) << "the click whose focus change was refused does not act";
        EXPECT_EQ(f.dlg->focusedControl(), f.field);
        EXPECT_EQ(f.value, "abc") << "the text was written back before the validation";

        kittest::key(*f.dlg, Qt::Key_Tab);
        EXPECT_EQ(f.validations, 2);
        EXPECT_EQ(f.dlg->focusedControl(), f.field);

        kittest::key(*f.dlg, Qt::Key_Up);
        EXPECT_EQ(f.validations, 3) << "backwards too";
        EXPECT_EQ(f.dlg->focusedControl(), f.field);

        // Only the answer changes; the same click as the first one now moves the focus and runs
        // the action, so the refusals have left nothing behind that blocks the button.
        f.accept = true;
        kittest::click(f.normal);
        EXPECT_EQ(f.validations, 4);
        EXPECT_EQ(f.normalActions, 1);
        EXPECT_EQ(f.dlg->focusedControl(), f.normal);
    });
}

// A cancel button normally lets the user out of a field with invalid text. If the last key was one
// that moves through the fields, the click is treated like any other change of focus, and the
// refusal keeps the cancel action from running.
TEST(Dialog, CancelButtonSkipsTheValidationUnlessTheLastKeyMovedThroughTheFields)
{
    struct Case {
        const char* name;
        Qt::Key lastKey; // Qt::Key_unknown: only text typed
        bool validates;
    };
    // The left arrow is the counter-example among the keys: it moves the caret within the text,
    // not the focus, so it leaves the cancel button's exemption in force.
    const Case cases[] = {
        {"typed text", Qt::Key_unknown, false},
        {"Tab", Qt::Key_Tab, true},
        {"Shift+Tab", Qt::Key_Backtab, true},
        {"Enter", Qt::Key_Return, true},
        {"Up", Qt::Key_Up, true},
        {"Down", Qt::Key_Down, true},
        {"Left arrow", Qt::Key_Left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValidationFixture f;
        runOpen(*f.dlg, [&] {
            f.field->giveFocus();
            kittest::type(*f.dlg, "x");
            if (c.lastKey != Qt::Key_unknown)
                kittest::key(*f.dlg, c.lastKey);
            // Taken after the key, because a key such as Tab has already asked the validation
            // once. For Tab the count is 1 here and 2 after the click, a difference of 1; for
            // typed text it is 0 both times.
            const int before = f.validations;
            kittest::click(f.cancel);
            EXPECT_EQ(f.validations - before, c.validates ? 1 : 0);
            EXPECT_EQ(f.cancelActions, c.validates ? 0 : 1);
            EXPECT_EQ(f.dlg->focusedControl(),
                      c.validates ? static_cast<kit::TControl*>(f.field) : f.cancel);
            EXPECT_EQ(f.value, "x") << "a cancel click still takes the text";
        });
    }
}

// Returning true is not enough for the focus to move on: if the validation itself calls
// giveFocus(), that request wins. It also resets the last key, so a later cancel click is not
// judged by an Enter that has already been dealt with.
TEST(Dialog, ValidationThatGivesTheFocusBackKeepsItAndForgetsTheLastKey)
{
    // Like the page field of the line-entry dialog: an accepted entry brings
    // the focus back to the field instead of moving on.
    ValidationFixture f;
    // Replaces the validation set by the fixture, so accept plays no part in this test.
    f.field->setValid([&] {
        ++f.validations;
        f.field->giveFocus();
        return true;
    });
    runOpen(*f.dlg, [&] {
        f.field->giveFocus();
        kittest::type(*f.dlg, "x");
        kittest::key(*f.dlg, Qt::Key_Return);
        EXPECT_EQ(f.validations, 1);
        EXPECT_EQ(f.dlg->focusedControl(), f.field);
        // Zero means no key is remembered. Without this reset the cancel click below would ask the
        // validation a third time, and the focus would return to the field.
        EXPECT_EQ(f.dlg->lastKey(), 0);
        kittest::click(f.normal);
        EXPECT_EQ(f.validations, 2);
        EXPECT_EQ(f.normalActions, 0) << "the focus went back to the field, the click does not act";
        kittest::click(f.cancel);
        EXPECT_EQ(f.validations, 2) << "the Enter was forgotten when the field got the focus back";
        EXPECT_EQ(f.cancelActions, 1);
    });
}

// A condition set with setWhen is evaluated as the dialog opens and after a completed change of
// focus, not when the data behind it changes. A control can therefore keep an outdated enabled
// state until the focus next moves.
TEST(Dialog, EnableConditionsApplyAtOpeningAndAfterEachFocusChange)
{
    auto dlg = makeDialog();
    bool usable = false;
    int validations = 0;
    bool accept = true;
    auto* first = new kittest::StandInField(dlg.get(), "first", 5, 10);
    first->setValid([&] {
        ++validations;
        return accept;
    });
    auto* conditional = new kittest::StandInField(dlg.get(), "conditional", 20, 10);
    conditional->setWhen([&] { return usable; });
    auto* last = new kittest::StandInField(dlg.get(), "last", 35, 10);
    runOpen(*dlg, [&] {
        EXPECT_FALSE(conditional->isEnabled()) << "applied as the dialog opens";
        EXPECT_EQ(dlg->focusedControl(), first);

        usable = true;
        EXPECT_FALSE(conditional->isEnabled()) << "not before the focus changes";
        // A refused change does not count as a change of focus, so the conditions are not
        // evaluated even though usable is already true.
        accept = false;
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_FALSE(conditional->isEnabled()) << "not when the validation refused";
        accept = true;
        // The destination is picked while the conditional field is still disabled, so the focus
        // goes to the last field; the conditions are applied afterwards and enable the one that
        // was skipped.
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_TRUE(conditional->isEnabled());
        EXPECT_EQ(dlg->focusedControl(), last) << "Tab skipped the control disabled at the time";

        kittest::key(*dlg, Qt::Key_Backtab);
        EXPECT_EQ(dlg->focusedControl(), conditional);
        usable = false;
        // Here the focused control is the one whose condition has turned false. It is disabled
        // only once the focus has moved to the first field.
        kittest::key(*dlg, Qt::Key_Backtab);
        EXPECT_EQ(dlg->focusedControl(), first);
        EXPECT_FALSE(conditional->isEnabled());
    });
}

// The validation of the control being left disables the control Tab was
// going to: the focus goes on past it, and the dialog's current control is
// the one the keyboard reaches.
TEST(Dialog, AControlDisabledAsTheFocusArrivesPassesItOn)
{
    auto dlg = makeDialog();
    bool usable = true;
    auto* first = new kittest::StandInField(dlg.get(), "first", 5, 10);
    // Runs when the first field is left, at which point the conditional field is still enabled and
    // is the next stop for Tab.
    first->setValid([&] {
        usable = false;
        return true;
    });
    auto* conditional = new kittest::StandInField(dlg.get(), "conditional", 20, 10);
    conditional->setWhen([&] { return usable; });
    auto* last = new kittest::StandInField(dlg.get(), "last", 35, 10);
    runOpen(*dlg, [&] {
        ASSERT_EQ(dlg->focusedControl(), first);
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_FALSE(conditional->isEnabled());
        EXPECT_EQ(dlg->focusedControl(), last);
        // focusedControl() is the dialog's own record and focusWidget() is Qt's; both are checked
        // because disabling a focused widget could make the two disagree.
        EXPECT_EQ(dlg->focusWidget(), last);
        kittest::key(*dlg, Qt::Key_Backtab);
        EXPECT_EQ(dlg->focusedControl(), first) << "one key back, past the disabled control";
    });
}

// Rows and columns play no part in the order. Of the controls created here only a, b and c take
// part at first; the label, the hidden and the disabled button and the notice are passed over.
TEST(Dialog, TabFollowsCreationOrderAmongEnabledVisibleTabStops)
{
    auto dlg = makeDialog();
    std::string memo;
    auto* a = new kittest::StandInField(dlg.get(), "a", 5, 10);
    new kit::TLabel(dlg.get(), "label", 15, 10, "Rótulo");
    auto* b = new kit::TPushButton(dlg.get(), "b", 20, 10, 50, 12, "B");
    auto* hidden = new kit::TPushButton(dlg.get(), "hidden", 35, 10, 50, 12, "Oculto");
    hidden->hide();
    auto* disabled = new kit::TPushButton(dlg.get(), "disabled", 50, 10, 50, 12, "Desligado");
    disabled->setEnabled(false);
    auto* notice = new kit::TMultiGet(dlg.get(), "notice", 65, 10, 80, 20, memo);
    notice->setReadOnlyField(true);
    notice->setTabStop(false);
    auto* c = new kittest::StandInField(dlg.get(), "c", 90, 10);
    // Starting from a, three Tabs visit b, c and a again, which proves the wrap from the last stop
    // to the first; the fourth returns to b.
    const std::vector<kit::TControl*> forward = {b, c, a, b};
    runOpen(*dlg, [&] {
        EXPECT_EQ(dlg->focusedControl(), a) << "the first tab stop has the focus at opening";
        hidden->giveFocus();
        disabled->giveFocus();
        EXPECT_EQ(dlg->focusedControl(), a) << "a hidden or disabled control takes no focus";
        for (kit::TControl* expected : forward) {
            kittest::key(*dlg, Qt::Key_Tab);
            EXPECT_EQ(dlg->focusedControl(), expected)
                << expected->widget()->objectName().toStdString();
        }
        kittest::key(*dlg, Qt::Key_Backtab);
        EXPECT_EQ(dlg->focusedControl(), a);
        // Going backwards wraps as well, from the first stop a to the last stop c.
        kittest::key(*dlg, Qt::Key_Backtab);
        EXPECT_EQ(dlg->focusedControl(), c);

        hidden->show();
        kittest::key(*dlg, Qt::Key_Tab); // c -> a
        kittest::key(*dlg, Qt::Key_Tab); // a -> b
        // From b the next stop is now the button that was hidden: showing it restores its place in
        // the creation order, between b and c.
        kittest::key(*dlg, Qt::Key_Tab);
        EXPECT_EQ(dlg->focusedControl(), hidden) << "shown again, it is a tab stop again";

        kittest::click(notice);
        EXPECT_EQ(dlg->focusedControl(), notice)
            << "not a tab stop, but a click gives it the focus";
    });
}

// updateControls() is the moment at which controls read their variables again, whether these are
// bound by function, by reference or by pointer. Changing a variable alone leaves the screen as it
// was.
TEST(Dialog, UpdateShowsEveryBoundValueAgain)
{
    auto dlg = makeDialog();
    std::string status = "  ";
    bool ticked = false;
    std::string choice = "b";
    std::string memo = "um";
    std::string field = "campo";
    // Bound to a function, so the text is fetched anew at each update; the label after it gets a
    // fixed text and has nothing to fetch.
    auto* bound = new kit::TLabel(
        dlg.get(), "bound", 5, 10, [&] { return status; }, 35, 8);
    auto* plain = new kit::TLabel(dlg.get(), "plain", 15, 10, "fixo", 35, 8);
    auto* check = new kit::TCheckBox(dlg.get(), "check", 25, 10, 50, 8, "Caixa", ticked);
    auto* combo = new kit::TComboBox(dlg.get(), "combo", 35, 10, 50, 45, {"a", "b", "c"}, choice);
    auto* multi = new kit::TMultiGet(dlg.get(), "multi", 50, 10, 100, 20, memo);
    auto* standIn = new kittest::StandInField(dlg.get(), "field", 75, 10, &field);
    auto* notUpdated = new kittest::StandInField(dlg.get(), "not_updated", 90, 10, &field);
    notUpdated->setUpdate(false);
    runOpen(*dlg, [&] {
        status = "Enviado";
        ticked = true;
        choice = "c";
        // The bound text uses CR LF between lines; the edit control's plain text has a single LF,
        // so the two are not compared byte for byte.
        memo = "linha 1\r\nlinha 2";
        field = "novo";
        EXPECT_EQ(bound->text(), "  ") << "nothing changes before the update";
        dlg->updateControls();
        EXPECT_EQ(bound->text(), "Enviado");
        EXPECT_EQ(plain->text(), "fixo");
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(combo->currentItem(), "c");
        EXPECT_EQ(multi->toPlainText(), QString("linha 1\nlinha 2"));
        EXPECT_EQ(standIn->text(), QString("novo"));
        EXPECT_EQ(notUpdated->text(), QString("campo"));
    });
}

// Each dialog keeps its own focus and validation: refusals in the inner one must not touch the
// outer one, and the outer field is validated once, when the focus leaves it for the opener.
TEST(Dialog, NestedDialogKeepsItsOwnRulesAndTheOuterOneTakesNoInput)
{
    // The line editor opens the line-entry dialog from a button; the entry
    // dialog is owned by the editor's dialog.
    auto outer = makeDialog(0, 0, 386, 780);
    int outerValidations = 0;
    auto* outerField = new kittest::StandInField(outer.get(), "outer_field", 5, 10);
    outerField->setValid([&] {
        ++outerValidations;
        return true;
    });
    int outerOtherClicks = 0;
    auto* outerOther = new kit::TPushButton(outer.get(), "outer_other", 40, 70, 50, 12, "Outro",
                                            [&] { ++outerOtherClicks; });
    int innerValidations = 0;
    int innerConfirms = 0;
    bool innerRan = false;
    kit::TPushButton* opener = nullptr;
    // The inner dialog runs its own modal loop inside the button's action, so the click on the
    // opener does not return until the inner dialog has ended. It can therefore live on the stack,
    // with its captured counters still valid.
    opener = new kit::TPushButton(outer.get(), "opener", 40, 10, 50, 12, "Nova Linha", [&] {
        kit::TDialog inner(25, 55, 361, 725, "  Adicionar Linhas", outer.get(), &dialogFont(),
                           kit::DialogStyle::Standard, "inner_dialog");
        auto* field = new kittest::StandInField(&inner, "inner_field", 5, 10);
        field->setValid([&] {
            ++innerValidations;
            return false;
        });
        auto* confirm = new kit::TPushButton(&inner, "confirm", 40, 10, 50, 12, "Confirmar",
                                             [&] { ++innerConfirms; });
        runOpen(inner, [&] {
            innerRan = true;
            // Sent through the outer window, because a click delivered directly to the button
            // widget would bypass the modal block that is being tested.
            QTest::mouseClick(outer->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              outerOther->geometry().center());
            EXPECT_EQ(outerOtherClicks, 0) << "the owner dialog takes no input";
            kittest::type(inner, "x");
            kittest::click(confirm);
            EXPECT_EQ(innerValidations, 1);
            EXPECT_EQ(innerConfirms, 0);
            EXPECT_EQ(inner.focusedControl(), field);
        });
    });
    runOpen(*outer, [&] {
        kittest::click(opener);
        // Without this the test could pass the inner expectations simply because the opener never
        // ran its action.
        EXPECT_TRUE(innerRan);
        EXPECT_EQ(outerValidations, 1) << "only leaving the outer field for the opener";
        EXPECT_EQ(outer->focusedControl(), opener) << "the focus is back where it was";
        // The opener has no validation, so this click leaves it freely; it shows that the outer
        // dialog takes input again.
        kittest::click(outerOther);
        EXPECT_EQ(outerOtherClicks, 1);
    });
}

// Without a window manager nobody hands the focus back when a modal window
// closes: X gives it to the root window, and the keyboard reaches no window
// of the program (Alt+F4, Tab, Esc) until the operator clicks one. The
// private X server of the tests runs no window manager.
TEST(Dialog, OwnerIsActiveAgainOnceTheDialogHasEnded)
{
    QWidget owner;
    owner.setObjectName("owner_window");
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    // The owner is made active first, so that its being active at the end means it was given back
    // and not that it had never been lost.
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    auto outer = makeDialog(0, 0, 386, 780, &owner);
    auto* opener = new kit::TPushButton(outer.get(), "opener", 40, 10, 50, 12, "Nova Linha", [&] {
        kit::TDialog inner(25, 55, 361, 725, "  Interno", outer.get(), &dialogFont(),
                           kit::DialogStyle::Standard, "inner_dialog");
        (void)new kit::TPushButton(&inner, "sair", 40, 10, 50, 12, "Sair", [&] { inner.end(); });
        // Nothing is to be done in the inner dialog: with an empty lambda runOpen waits until it
        // is exposed and active, then ends it.
        runOpen(inner, [] {});
    });
    runOpen(*outer, [&] {
        kittest::click(opener);
        // Activation is reported by the window system some time after the request, so the state is
        // polled while events are processed. The check sits inside the lambda because the outer
        // dialog must still be open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == outer.get(); }))
            << "the line-entry dialog's owner";
    });
    // The second step of the same chain: when the outer dialog has ended, its owner, a plain
    // window and not a kit dialog, has to become active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }));
}

} // namespace
