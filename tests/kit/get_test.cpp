/*
 * Drives entry fields bound to variables with key and mouse events inside a dialog, and checks the
 * text shown, the variable, the focus and the beeps. The fixture builds the dialog; a test adds
 * fields with addGet, usually calls open to show them, sends events, and often leaves the field
 * with Tab, which is when typed text reaches the variable. Confirm, date format, epoch and insert
 * mode are settings outside the fixture, so SetUp sets them again every time. Tests that loop over
 * cases call SetUp themselves and drop the dialog at the end of a pass.
 */
#include "platform/kit/app.h"
#include "platform/kit/dialog.h"
#include "platform/kit/get.h"
#include "platform/kit/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kit::GetOptions;
using kit::TGet;

// A dialog with entry fields, shown without a modal loop so that the test
// drives it. The program's start-up settings: confirm on, dd/mm/yyyy, 1930.
class GetTest : public ::testing::Test {
protected:
    // Also called by hand at the top of the looped cases. Assigning m_dialog destroys the dialog
    // of the framework's own SetUp call, but m_count is left alone, so those loops set it to 0
    // themselves to start again at the first row.
    void SetUp() override
    {
        kit::setConfirm(true);
        kit::setDateFormat("dd/mm/yyyy");
        kit::setEpoch(1930);
        kit::setInsertMode(false);
        m_dialog = std::make_unique<kit::TDialog>(50, 50, 350, 450, "Teste", nullptr, nullptr);
    }
    // Destroys the dialog while m_next still exists. Members go in reverse order of declaration,
    // so without this m_next would be gone before the dialog whose field is bound to it.
    void TearDown() override { m_dialog.reset(); }

    // Stacks the fields in one column: row 10 + 14 * m_count gives 10 for the first field and 24
    // for the second, clear of the default height of 10. The dialog is passed as the owner, so the
    // returned pointer is good for as long as m_dialog lives and callers do not delete it.
    TGet* addGet(GetOptions options, std::string_view name)
    {
        options.oWnd = m_dialog.get();
        options.lPixel = true;
        options.lUpdate = true;
        options.nRow = 10 + 14 * int(m_count);
        options.nCol = 10;
        // Width and height are defaulted together. A caller that gives a width, as the mouse test
        // does with 80, therefore also keeps the height already in its options.
        if (options.nWidth == 0) {
            options.nWidth = 60;
            options.nHeight = 10;
        }
        // Parts of a field can be found through this name: the spinner of the field "count" is
        // looked up as "count_spinner".
        options.objectName = std::string(name);
        ++m_count;
        return new TGet(options);
    }

    // Call it after the fields are added, so that the first of them takes the focus as the dialog
    // opens. Focus checks need an active window, hence the wait. The function returns void because
    // ASSERT_TRUE leaves it with a plain return.
    void open()
    {
        m_dialog->show();
        m_dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    // A plain text field after the one under test, for the focus to move to.
    TGet* addNextField()
    {
        m_next.clear();
        GetOptions options;
        options.bSetGet = m_next;
        return addGet(options, "other");
    }

    kit::TControl* focused() const { return m_dialog->focusedControl(); }

    std::unique_ptr<kit::TDialog> m_dialog;
    std::size_t m_count = 0;
    // A member and not a local of addNextField, because the field bound to it goes on using it
    // after that function has returned.
    std::string m_next;
};

// The keys go straight to the given widget, whether or not it has the focus. That the focus is
// where it should be must be checked separately, with focused().
void type(QWidget* w, const char* utf8)
{
    QTest::keyClicks(w, QString::fromUtf8(utf8));
}

// QTest knows no key for a character outside Latin-1: such a key press comes
// with the character as its text only, as an X keyboard layout gives it.
void typeBeyondLatin1(QWidget* w, const char* utf8)
{
    // Goes by 16-bit units, so a character that needs two of them would arrive as two key presses.
    // The emoji test below builds its event by hand for that reason.
    for (const QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Runs the whole path of a value for every case: read from the variable, edited under the picture,
// converted back and written on Tab. GetValue holds a number, a text or a date here, and the type
// of the start value decides which conversion is tested.
TEST_F(GetTest, EachPictureTypedGivesTheValueOfItsType)
{
    struct Case {
        std::string_view name;
        std::string picture;
        kit::GetValue start;
        const char* keys;
        kit::GetValue expected;
        std::uint64_t beeps; // rejected characters plus a filled field (confirm on)
    };
    // Beeps add up from two sources. "25/12/07" beeps twice for the two refused slashes, and its
    // six digits leave two places of the year open, so the field is not full. "24122026" has eight
    // digits, fills the field and beeps once. Two-digit years follow the epoch of 1930: 29 becomes
    // 2029 and 30 becomes 1930. Typing 8 over the number 12 gives 8, not 82, because the first key
    // drops the old number.
    const std::vector<Case> cases = {
        {"pause digit", "9", 0.0, "5", 5.0, 1},
        {"pause digit refuses a letter", "9", 0.0, "a", 0.0, 1},
        {"port number, two digits", "99", 0.0, "80", 80.0, 1},
        {"port number, one of two digits", "99", 12.0, "8", 8.0, 0},
        {"total bytes", "999999", 6000.0, "12000", 12000.0, 0},
        {"characters per line", "999", 12.0, "40", 40.0, 0},
        {"characters per line, all three places", "999", 12.0, "100", 100.0, 1},
        {"line count", "9", 8.0, "4", 4.0, 1},
        {"one letter upper-cased", "!", std::string("F"), "x", std::string("X"), 1},
        {"serial port digit as text", "9", std::string("1"), "3", std::string("3"), 1},
        {"serial port digit refuses a letter", "9", std::string("1"), "c", std::string("1"), 1},
        {"address replaced and upper-cased", "@!K", std::string("192.168.000.001"), "10.0.0.abc",
         std::string("10.0.0.ABC     "), 0},
        {"page replaced on the first character", "@K", std::string("old page    "), "Ola",
         std::string("Ola         "), 0},
        {"date 25/12/07 is 2007", "99/99/9999", dbf::Date{}, "251207", dbf::Date{2007, 12, 25}, 0},
        {"date with slashes typed", "99/99/9999", dbf::Date{}, "25/12/07", dbf::Date{2007, 12, 25},
         2},
        {"date 01/01/29 is 2029", "99/99/9999", dbf::Date{}, "010129", dbf::Date{2029, 1, 1}, 0},
        {"25/12/07 typed over today's date", "99/99/9999", dbf::Date{2026, 12, 21}, "251207",
         dbf::Date{2007, 12, 25}, 0},
        {"date 01/01/30 is 1930", "99/99/9999", dbf::Date{}, "010130", dbf::Date{1930, 1, 1}, 0},
        {"four-digit year", "99/99/9999", dbf::Date{2026, 12, 21}, "24122026",
         dbf::Date{2026, 12, 24}, 1},
        {"time keeps 14:30:59", "99:99:99", std::string("09:15:00"), "143059",
         std::string("14:30:59"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_count = 0;
        kit::GetValue variable = c.start;
        GetOptions options;
        // This binding goes through a getter and a setter instead of a plain variable, which lets
        // one loop body serve numbers, texts and dates alike.
        options.bSetGet = kit::GetBinding([&] { return variable; },
                                          [&](const kit::GetValue& v) { variable = v; });
        options.cPicture = c.picture;
        TGet* field = addGet(options, "field");
        std::string sink = "  ";
        GetOptions next;
        next.bSetGet = sink;
        TGet* other = addGet(next, "other");
        open();
        ASSERT_EQ(focused(), field);

        // The beep counter keeps running from case to case, so only the difference counts. It is
        // read again before Tab, which keeps beeps caused by leaving the field out of the figure.
        const std::uint64_t before = kit::beepCount();
        type(field, c.keys);
        EXPECT_EQ(kit::beepCount() - before, c.beeps);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(focused(), other);
        EXPECT_EQ(variable, c.expected);
        // The dialog must go before the end of the pass: its fields are bound to variable and
        // sink, which are local to the loop body.
        m_dialog.reset();
    }
}

// While being edited the digits stand at the left, where they are typed; leaving the field
// converts the text to a number and formats it again. With the picture "99" the value 8 is
// therefore "8 " during editing and " 8" afterwards.
TEST_F(GetTest, NumbersShowRightAlignedAfterLeaving)
{
    double port = 0;
    GetOptions options;
    options.bSetGet = port;
    options.cPicture = "99";
    TGet* field = addGet(options, "port");
    addNextField();
    open();
    EXPECT_EQ(field->text(), " 0");
    type(field, "8");
    EXPECT_EQ(field->text(), "8 ");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(port, 8.0);
    EXPECT_EQ(field->text(), " 8");
}

// A field holding nothing but the slashes of its mask counts as an empty date and not as a bad
// one, so Tab leaves it and the variable stays empty.
TEST_F(GetTest, EmptyDateShowsTheMaskAndStaysEmpty)
{
    dbf::Date date;
    GetOptions options;
    options.bSetGet = date;
    options.cPicture = "99/99/9999";
    TGet* field = addGet(options, "date");
    TGet* other = addNextField();
    open();
    EXPECT_EQ(field->text(), "  /  /    ");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(focused(), other);
    EXPECT_TRUE(date.empty());
    EXPECT_EQ(field->text(), "  /  /    ");
}

TEST_F(GetTest, ConfirmSettingDecidesWhetherAFilledFieldMovesOn)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm on" : "confirm off");
        SetUp();
        m_count = 0;
        // Has to follow SetUp, which turns confirm on again.
        kit::setConfirm(confirm);
        int digit = 0;
        GetOptions options;
        options.bSetGet = digit;
        options.cPicture = "9";
        TGet* field = addGet(options, "digit");
        TGet* other = addNextField();
        open();

        const std::uint64_t before = kit::beepCount();
        // The picture has one place, so this single key fills the field. With confirm on that
        // gives a beep and the focus stays; with confirm off the field is left at once, which also
        // writes the 7 to the variable without a Tab.
        type(field, "7");
        if (confirm) {
            EXPECT_EQ(kit::beepCount() - before, 1u);
            EXPECT_EQ(focused(), field);
            EXPECT_EQ(digit, 0); // still being edited
        } else {
            EXPECT_EQ(kit::beepCount() - before, 0u);
            EXPECT_EQ(focused(), other);
            EXPECT_EQ(digit, 7);
        }
        m_dialog.reset();
    }
}

// A date that does not exist is refused on leaving: one beep, the focus and the typed text stay,
// and the variable keeps its old value. The user can then correct the text in place.
TEST_F(GetTest, BadDateBeepsAndKeepsTheFocus)
{
    dbf::Date date{2026, 12, 21};
    GetOptions options;
    options.bSetGet = date;
    options.cPicture = "99/99/9999";
    TGet* field = addGet(options, "date");
    TGet* other = addNextField();
    open();
    // The cursor steps over the slash by itself, so the four digits replace day and month and
    // leave the year: 21/12/2026 becomes 31/02/2026. Not all places are filled, and the count
    // below starts after the typing, so it holds just the beep of the refused Tab.
    type(field, "3102");
    const std::uint64_t before = kit::beepCount();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(kit::beepCount() - before, 1u);
    EXPECT_EQ(focused(), field);
    EXPECT_EQ(date, (dbf::Date{2026, 12, 21}));
    EXPECT_EQ(field->text(), "31/02/2026");

    // Home takes the cursor back to the first digit; without it 0101 would go into the year, where
    // the earlier typing stopped.
    QTest::keyClick(field, Qt::Key_Home);
    type(field, "0101");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(focused(), other);
    EXPECT_EQ(date, (dbf::Date{2026, 1, 1}));
}

TEST_F(GetTest, ValueShownOnFocusAndWrittenBackOnLeaving)
{
    std::string name = "abc ";
    GetOptions options;
    options.bSetGet = name;
    TGet* first = addGet(options, "first");
    std::string sink = "    ";
    GetOptions next;
    next.bSetGet = sink;
    TGet* second = addGet(next, "second");
    open();

    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(focused(), second);
    // Changed behind the field's back while the other field has the focus. Coming back with Up
    // must read the variable again, or the field would still show "abc ".
    name = "xyz ";
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_EQ(focused(), first);
    EXPECT_EQ(first->text(), "xyz ");
    // End goes behind the last character that is not a blank, here to the fourth place, so the "!"
    // replaces the trailing blank and the text keeps its length of four.
    QTest::keyClick(first, Qt::Key_End);
    type(first, "!");
    EXPECT_EQ(name, "xyz "); // not yet: the field still has the focus
    // With just two fields, Shift+Tab from the first one wraps round to the second.
    QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), second);
    EXPECT_EQ(name, "xyz!");
}

// The text keeps the length of its variable whatever is typed: inserting XY before "abcdef" pushes
// "ef" out and gives "XYabcd", while deleting a character fills up with a blank at the end.
TEST_F(GetTest, KeysEditTheBuffer)
{
    struct Case {
        std::string_view name;
        // For Alt the text "alt" is a marker which the loop below turns into a modifier; it is not
        // typed.
        std::vector<std::pair<Qt::Key, const char*>> keys; // key, or Qt::Key_unknown with text
        bool insert;
        std::string expected;
    };
    // In "Right then Backspace" the cursor stands behind "b" after two steps, so "b" goes and the
    // rest moves up. In "End then type" End stands behind "f", and Left is needed to put the Z
    // over it.
    const std::vector<Case> cases = {
        {"overwrite at the start", {{Qt::Key_unknown, "XY"}}, false, "XYcdef"},
        {"insert at the start", {{Qt::Key_unknown, "XY"}}, true, "XYabcd"},
        {"Insert key toggles insert mode",
         {{Qt::Key_Insert, ""}, {Qt::Key_unknown, "X"}},
         false,
         "Xabcde"},
        {"Delete", {{Qt::Key_Delete, ""}}, false, "bcdef "},
        {"Right then Backspace",
         {{Qt::Key_Right, ""}, {Qt::Key_Right, ""}, {Qt::Key_Backspace, ""}},
         false,
         "acdef "},
        {"End then type",
         {{Qt::Key_End, ""}, {Qt::Key_Left, ""}, {Qt::Key_unknown, "Z"}},
         false,
         "abcdeZ"},
        {"Home", {{Qt::Key_End, ""}, {Qt::Key_Home, ""}, {Qt::Key_unknown, "Z"}}, false, "Zbcdef"},
        {"Alt with a letter types nothing", {{Qt::Key_X, "alt"}}, false, "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_count = 0;
        // Follows SetUp, which switches insert mode off. The Insert key changes this same setting,
        // so every case starts from its own value.
        kit::setInsertMode(c.insert);
        std::string text = "abcdef";
        GetOptions options;
        options.bSetGet = text;
        TGet* field = addGet(options, "text");
        addNextField();
        open();
        for (const auto& [key, chars] : c.keys) {
            if (key == Qt::Key_unknown)
                type(field, chars);
            else if (std::string_view(chars) == "alt")
                QTest::keyClick(field, key, Qt::AltModifier);
            else
                QTest::keyClick(field, key);
        }
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(text, c.expected);
        m_dialog.reset();
    }
}

// Length is counted in characters and not in bytes: the four blanks become a, euro sign, e acute
// and one blank, which take seven bytes in UTF-8. The refused letter takes up no place.
TEST_F(GetTest, CharactersWindows1252LacksAreRefusedWithABeep)
{
    std::string text = "    ";
    GetOptions options;
    options.bSetGet = text;
    TGet* field = addGet(options, "text");
    addNextField();
    open();
    const std::uint64_t before = kit::beepCount();
    typeBeyondLatin1(field, "a\xC5\x82"
                            "\xE2\x82\xAC"
                            "\xC3\xA9"); // a, l with stroke (not in 1252), euro sign, e acute
    EXPECT_EQ(kit::beepCount() - before, 1u);
    // One key typing a character beyond 16 bits (two QChars): one refusal.
    QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                    QString::fromUtf8("\xF0\x9F\x98\x80"));
    // sendEvent delivers the event before it returns and does not take ownership, which is why the
    // event may live on the stack.
    QApplication::sendEvent(field, &emoji);
    EXPECT_EQ(kit::beepCount() - before, 2u);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(text, "a\xE2\x82\xAC\xC3\xA9 ");
}

TEST_F(GetTest, ChangeHandlerSeesEachCharacterAndMayDropIt)
{
    std::string text = "    ";
    std::vector<int> seen;
    GetOptions options;
    options.bSetGet = text;
    // Runs before a character is accepted, and returning false drops that character. Keys that
    // leave the field come through here too, as the Tab checked below does, so a handler that
    // returned false for everything could not be relied on to let the focus go.
    options.bChange = [&](int code, long, TGet&) {
        seen.push_back(code);
        return code != 'x';
    };
    TGet* field = addGet(options, "text");
    TGet* other = addNextField();
    open();
    type(field, "axb");
    EXPECT_EQ(seen, (std::vector<int>{'a', 'x', 'b'}));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(seen.back(), kit::VK_TAB);
    EXPECT_EQ(focused(), other);
    EXPECT_EQ(text, "ab  ");
}

// In an editable field Esc leaves the dialog open and the typed text in place: "z" over "abc"
// gives "zbc". A read-only field ignores the letter, and there Esc closes the dialog.
TEST_F(GetTest, EscEndsTheDialogOnlyFromAReadOnlyField)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        SetUp();
        m_count = 0;
        std::string text = "abc";
        GetOptions options;
        options.bSetGet = text;
        options.lReadOnly = readOnly;
        TGet* field = addGet(options, "text");
        open();
        ASSERT_EQ(focused(), field);
        type(field, "z");
        QTest::keyClick(field, Qt::Key_Escape);
        // The fixture owns the dialog, so after Esc it is hidden but still there to be asked.
        EXPECT_EQ(m_dialog->isVisible(), !readOnly);
        EXPECT_EQ(field->text(), readOnly ? "abc" : "zbc");
        m_dialog.reset();
    }
}

// The dialog is not opened here: colours and style bits are in place as soon as the field is
// constructed. With just the text colour given, the background falls back to the system's window
// colour.
TEST_F(GetTest, ColoursAndStyle)
{
    std::string text = "abc";
    GetOptions options;
    options.bSetGet = text;
    options.nClrFore = kit::kNavy;
    options.lRight = true;
    TGet* field = addGet(options, "text");
    EXPECT_EQ(field->nClrText(), kit::kNavy);
    EXPECT_EQ(field->nClrPane(), kit::GetSysColor(kit::COLOR_WINDOW));
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Text), kit::toQColor(kit::kNavy));
    EXPECT_TRUE(field->nStyle() & kit::ES_RIGHT);
    EXPECT_FALSE(field->nStyle() & kit::WS_VSCROLL);
    EXPECT_EQ(field->ClassName(), "TGET");
    field->SetColor(kit::kMaroon, kit::kWhite);
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base), kit::toQColor(kit::kWhite));
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Text),
              kit::toQColor(kit::kMaroon));
}

// Disabled, a field shows greyed on the dialog's face, also when it is empty
// and so has no greyed text to show it.
TEST_F(GetTest, DisabledEmptyFieldShowsGreyed)
{
    std::string text = "   ";
    GetOptions options;
    options.bSetGet = text;
    TGet* field = addGet(options, "text");
    field->SetColor(kit::kMaroon, kit::kWhite);
    open();
    // Draws the field afresh on every call and takes the pixel at its centre. The text is all
    // blanks, so no letter can cover the background there.
    const auto middle = [field] {
        return field->grab().toImage().pixelColor(field->width() / 2, field->height() / 2);
    };
    EXPECT_EQ(middle(), kit::toQColor(kit::kWhite));
    field->setEnabled(false);
    EXPECT_EQ(middle(), kit::sysColor(kit::COLOR_BTNFACE));
    field->setEnabled(true);
    EXPECT_EQ(middle(), kit::toQColor(kit::kWhite));
}

TEST_F(GetTest, SpinnerStepsANumberWithinItsBounds)
{
    double count = 8;
    GetOptions options;
    options.bSetGet = count;
    options.cPicture = "99";
    options.lSpinner = true;
    options.bMax = [] { return 9.0; };
    TGet* field = addGet(options, "count");
    open();
    EXPECT_TRUE(field->nStyle() & kit::WS_VSCROLL);
    auto* spinner = field->findChild<QScrollBar*>("count_spinner");
    ASSERT_NE(spinner, nullptr);
    // On a vertical scroll bar the subtract step is the upper arrow, and up means more: 8 becomes
    // 9, a second step is held at bMax, and the add step goes back to 8. A step writes the
    // variable at once, without the field being left.
    spinner->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(count, 9.0);
    spinner->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(count, 9.0);
    spinner->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(count, 8.0);
    EXPECT_EQ(field->text(), " 8");
}

TEST_F(GetTest, MouseNeitherPastesNorCancelsTheClearOnFirstKey)
{
    std::string first = "  ";
    GetOptions a;
    a.bSetGet = first;
    // Takes the focus on opening, so that the click below really moves it to the second field.
    addGet(a, "first");
    std::string page = "old page";
    GetOptions options;
    options.bSetGet = page;
    options.cPicture = "@K";
    options.nWidth = 80;
    TGet* field = addGet(options, "page");
    open();

    // A click into the middle of the field gives it the focus; the first
    // character still replaces the whole old contents.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier,
                      QPoint(field->width() / 2, field->height() / 2));
    ASSERT_EQ(focused(), field);
    // With the picture "@K" the first character clears the old text: one "n" and seven blanks, the
    // length of "old page". Were the click to count as editing, the letter would land inside the
    // old text instead.
    type(field, "n");
    EXPECT_EQ(field->text(), "n       ");

    // On X11 the middle button pastes the selection, which is separate from the ordinary
    // clipboard, so the text has to be put there for the click to have something to paste.
    QApplication::clipboard()->setText(QStringLiteral("pasted"), QClipboard::Selection);
    QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, QPoint(5, field->height() / 2));
    EXPECT_EQ(field->text(), "n       ");
}

// Covers what a field does together with its dialog: bValid can hold the focus, bWhen enables or
// disables, and updateControls loads changed variables into the fields.
TEST_F(GetTest, TakesPartInTheDialogsRules)
{
    bool usable = false;
    bool accept = false;
    std::string a = "aaa", b = "bbb", c = "ccc";
    GetOptions first;
    first.bSetGet = a;
    first.bValid = [&] { return accept; };
    TGet* fa = addGet(first, "a");
    GetOptions second;
    second.bSetGet = b;
    second.bWhen = [&] { return usable; };
    TGet* fb = addGet(second, "b");
    GetOptions third;
    third.bSetGet = c;
    TGet* fc = addGet(third, "c");
    open();

    EXPECT_FALSE(fb->isEnabled()); // enable condition applied as the dialog opens
    QTest::keyClick(fa, Qt::Key_Tab);
    EXPECT_EQ(focused(), fa); // the validation refused
    accept = true;
    // The new condition is not looked at until the focus has moved. The Tab therefore still finds
    // the second field disabled and goes on to the third, and the second is enabled after that.
    usable = true;
    QTest::keyClick(fa, Qt::Key_Tab);
    EXPECT_EQ(focused(), fc);     // b was still disabled when the focus left a
    EXPECT_TRUE(fb->isEnabled()); // and enabled after that focus change

    a = "new";
    b = "upd";
    m_dialog->updateControls();
    EXPECT_EQ(fa->text(), "new");
    EXPECT_EQ(fb->text(), "upd");
}

} // namespace
