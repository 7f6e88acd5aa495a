/*
 * Checks what an entry field does with typed characters: which accented letters become capitals,
 * when it beeps, when its handlers run and when the focus moves on. A test binds a local string
 * through bSetGet, makes the field with VoTget::New, opens the dialog and sends key presses.
 * field->text() shows the text being edited, while the bound string changes when the field is
 * left, so several tests add a second field for the focus to go to. Settings such as confirm and
 * insert mode are global, and reset() puts them back before each test.
 */
#include "tests/ui/get_fixture.h"

#include "platform/kit/app.h"
#include "platform/kit/get.h"
#include "ui/tget.h"

#include <vector>

namespace {

using gettest::FieldDialog;
using gettest::typeText;

TEST(AccentedCapital, TheEighteenLettersAndNoOther)
{
    const std::string lower = "ãáâàéêèíîìõóôòúûùç";
    const std::string upper = "ÃÁÂÀÉÊÈÍÎÌÕÓÔÒÚÛÙÇ";
    const QString l = QString::fromUtf8(lower.c_str());
    const QString u = QString::fromUtf8(upper.c_str());
    // The two strings are paired by position, so each letter must be a single UTF-16 unit. A
    // letter stored as base plus accent would shift the pairs.
    ASSERT_EQ(l.size(), 18);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(l.mid(i, 1).toStdString());
        // For these letters the Unicode value and the Windows-1252 code are the same: "ã" is 227
        // and gives 195, "Ã".
        EXPECT_EQ(ui::accentedCapital(l.at(i).unicode()), int(u.at(i).unicode()));
    }
    // Windows-1252 codes of ä ë ï ö ü ñ ý ÿ, the capitals, and plain letters.
    for (int code :
         {228, 235, 239, 246, 252, 241, 253, 255, 193, 195, 199, int('a'), int('z'), int('0')}) {
        SCOPED_TRACE(code);
        // Plain letters come back unchanged too. Their capitals are not made by this function.
        EXPECT_EQ(ui::accentedCapital(code), code);
    }
}

class KeyCharTest : public FieldDialog {};

TEST_F(KeyCharTest, PictureDecidesWhetherAccentedLettersBecomeCapitals)
{
    struct Case {
        std::string_view name;
        std::string picture;
        const char* typed;    // UTF-8, one character
        const char* expected; // the field's text afterwards, UTF-8
        int changeCode;       // code the change handler sees, Windows-1252
        std::uint64_t beeps;
    };
    // Under "!" the field is one character wide, so a letter fills it and, with confirm on, it
    // beeps once. Under "@!K" it is three wide and stays silent. The handler sees an accented
    // letter already as a capital (201 for "é"), but a plain "q" still as typed, although the
    // field then shows "Q". Under "9" the handler sees 233 before the letter is refused.
    const std::vector<Case> cases = {
        {"! a tilde", "!", "ã", "Ã", 195, 1},
        {"! c cedilla", "!", "ç", "Ç", 199, 1},
        {"! e acute", "!", "é", "É", 201, 1},
        {"! u grave", "!", "ù", "Ù", 217, 1},
        {"! u diaeresis stays", "!", "ü", "ü", 252, 1},
        {"! capital A acute stays", "!", "Á", "Á", 193, 1},
        {"! plain letter by the buffer", "!", "q", "Q", 'q', 1},
        {"@!K e acute", "@!K", "é", "É", 201, 0},
        {"@!K n tilde stays", "@!K", "ñ", "ñ", 241, 0},
        {"@K e acute stays", "@K", "é", "é", 233, 0},
        {"no picture e acute stays", "", "é", "é", 233, 0},
        {"9 refuses e acute with a beep", "9", "é", "1", 233, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // The starting text sets the width of the field: one character for "9" and "!", three for
        // the other pictures.
        std::string text = c.picture == "9" ? "1" : (c.picture == "!" ? " " : "   ");
        std::vector<int> seen;
        ui::BmpGetOptions o = options("field");
        o.bSetGet = text;
        o.cPicture = c.picture;
        o.bChange = [&](int code, long, kit::TGet&) {
            seen.push_back(code);
            return true;
        };
        ui::VoTget* field = ui::VoTget::New(o);
        open();
        // The count runs on through the whole process, so the difference is what matters.
        const std::uint64_t before = kit::beepCount();
        typeText(field, c.typed);
        EXPECT_EQ(kit::beepCount() - before, c.beeps);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), c.changeCode);
        EXPECT_EQ(field->text().left(1), QString::fromUtf8(c.expected));
        // The dialog goes before the locals of this round, because its field is bound to `text`
        // and its handler writes to `seen`.
        m_dialog.reset();
    }
}

TEST_F(KeyCharTest, EveryAccentedLetterUnderBangReachesTheVariableAsACapital)
{
    const QString lower = QString::fromUtf8("ãáâàéêèíîìõóôòúûùç");
    const QString upper = QString::fromUtf8("ÃÁÂÀÉÊÈÍÎÌÕÓÔÒÚÛÙÇ");
    std::string text = std::string(18, ' ');
    ui::BmpGetOptions o = options("field", 120);
    o.bSetGet = text;
    // One "!" for each of the 18 letters, matching the 18 blanks of the variable.
    o.cPicture = "@! " + std::string(18, '!');
    ui::VoTget* field = ui::VoTget::New(o);
    std::string sink;
    ui::BmpGetOptions n = options("next");
    n.bSetGet = sink;
    ui::VoTget::New(n);
    open();
    typeText(field, lower.toUtf8().constData());
    // With confirm on, the full field keeps the focus. Tab leaves it and so writes the variable,
    // whose 18 blanks become 36 bytes, two for each letter in UTF-8.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QString::fromStdString(text), upper);
}

TEST_F(KeyCharTest, TheKitsOwnFieldLeavesAccentsAlone)
{
    // The accented capitals are the system's own step: a plain kit field
    // under the same picture takes the letter as typed.
    std::string text = " ";
    kit::GetOptions o = options("plain");
    o.bSetGet = text;
    o.cPicture = "!";
    auto* field = new kit::TGet(o);
    open();
    typeText(field, "ã");
    EXPECT_EQ(field->text(), QString::fromUtf8("ã"));
}

TEST_F(KeyCharTest, SelectionIsReplacedByTheCapital)
{
    std::string text = "abcd";
    kit::setInsertMode(true);
    ui::BmpGetOptions o = options("field");
    o.bSetGet = text;
    o.cPicture = "@!";
    ui::VoTget* field = ui::VoTget::New(o);
    std::string sink;
    ui::BmpGetOptions n = options("next");
    n.bSetGet = sink;
    ui::VoTget::New(n);
    open();
    field->setSelection(1, 2); // "bc"
    // "bc" gives way to one letter, so "abcd" becomes "aÉd" and a blank fills the fourth place.
    typeText(field, "é");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(text, "AÉD "); // "@!" upper-cases the whole field as it is written back
}

TEST_F(KeyCharTest, ReadOnlyFieldTakesNothingAndEscEndsTheDialog)
{
    std::string text = "abc";
    ui::BmpGetOptions o = options("field");
    o.bSetGet = text;
    o.lReadOnly = true;
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    // Neither a letter nor Delete changes the text, yet Escape must still get through to the
    // dialog.
    typeText(field, "z");
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(m_dialog->isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(KeyCharTest, EnterAndTabRunTheChangeHandlerWhichMayHoldTheFocus)
{
    std::string text = "abc";
    bool allow = false;
    std::vector<int> seen;
    ui::BmpGetOptions o = options("field");
    o.bSetGet = text;
    // `allow` is captured by reference, so setting it to true later lets the same handler release
    // the focus.
    o.bChange = [&](int code, long, kit::TGet&) {
        seen.push_back(code);
        return allow;
    };
    ui::VoTget* field = ui::VoTget::New(o);
    std::string sink;
    ui::BmpGetOptions n = options("next");
    n.bSetGet = sink;
    ui::VoTget* next = ui::VoTget::New(n);
    open();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(focused(), field);
    allow = true;
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(focused(), next);
    // 13 is Enter and 9 is Tab. The two refused attempts are in the list as well, since the
    // handler runs before the focus is decided.
    EXPECT_EQ(seen, (std::vector<int>{13, 9, 13}));
}

TEST_F(KeyCharTest, ConfirmSettingDecidesWhetherAFilledFieldMovesOn)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm on" : "confirm off");
        reset();
        kit::setConfirm(confirm);
        std::string letter = "F";
        ui::BmpGetOptions o = options("letter");
        o.bSetGet = letter;
        o.cPicture = "!";
        int keyAtLeave = -1;
        // Runs when the field is left. With confirm off, filling the field counts as pressing
        // Return, and the last key tells the handler so.
        o.bValid = [&] {
            keyAtLeave = m_dialog->lastKey();
            return true;
        };
        ui::VoTget* field = ui::VoTget::New(o);
        std::string sink;
        ui::BmpGetOptions n = options("next");
        n.bSetGet = sink;
        ui::VoTget* next = ui::VoTget::New(n);
        open();
        const std::uint64_t before = kit::beepCount();
        typeText(field, "õ");
        if (confirm) {
            EXPECT_EQ(kit::beepCount() - before, 1u);
            EXPECT_EQ(focused(), field);
            EXPECT_EQ(letter, "F"); // still being edited
            EXPECT_EQ(field->text(), QString::fromUtf8("Õ"));
        } else {
            EXPECT_EQ(kit::beepCount(), before);
            EXPECT_EQ(focused(), next);
            EXPECT_EQ(letter, "Õ");
            EXPECT_EQ(keyAtLeave, int(Qt::Key_Return));
        }
        m_dialog.reset();
    }
}

TEST_F(KeyCharTest, RegisteredKeyHandlerRunsForAnExtendedKeyOnly)
{
    std::string text = "abc";
    ui::BmpGetOptions o = options("field");
    o.bSetGet = text;
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    kit::TGet* seen = nullptr;
    kit::SetKey('q', [&](const std::string&, int, kit::TGet& f) { seen = &f; });
    // With the extended flag the registered handler takes the key, and no character reaches the
    // text.
    EXPECT_EQ(field->KeyChar('q', kit::kExtendedKeyFlag), 0);
    EXPECT_EQ(seen, field);
    EXPECT_EQ(field->text(), "abc");
    seen = nullptr;
    // Without the flag "q" is an ordinary character. Insert mode is off, so it replaces the "a" of
    // "abc".
    EXPECT_EQ(field->KeyChar('q', 1), 0);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(field->text(), "qbc");
    // The handler refers to the local `seen` and the registration outlives this test, so it has to
    // be removed here.
    kit::SetKey('q', nullptr);
}

} // namespace
