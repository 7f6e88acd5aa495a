/*
 * Checks how an entry field swaps its colours when it gains and loses the keyboard focus. Each
 * test builds a dialog with two fields and moves between them with Tab and Shift+Tab, reading the
 * field's colours after each move. The checks together describe a save and restore: gaining the
 * focus stores the field's own colours and puts on the focus colours, and losing it puts the
 * stored ones back. The later tests cover changes made at awkward moments and focus colours that
 * are unset.
 */
#include "tests/ui/get_fixture.h"

#include "platform/kit/color.h"

#include <QImage>

namespace {

using gettest::FieldDialog;
using kit::COLORREF;

// A COLORREF keeps red in the lowest byte and blue in the highest: 243 + 250 * 256 + 200 * 65536 =
// 13171443.
constexpr COLORREF kFocusBack = 13171443; // red 243, green 250, blue 200

class VoTgetTest : public FieldDialog {
protected:
    // A navy field without background colour, and a second field to move to.
    void build()
    {
        ui::BmpGetOptions o = options("field");
        o.bSetGet = m_text;
        o.nClrFore = kit::kNavy;
        m_field = ui::VoTget::New(o);
        ui::BmpGetOptions n = options("next");
        n.bSetGet = m_other;
        m_next = ui::VoTget::New(n);
        open();
    }

    void toNext() { QTest::keyClick(m_field, Qt::Key_Tab); }
    void toField() { QTest::keyClick(m_next, Qt::Key_Tab, Qt::ShiftModifier); }

    // The colour the field really paints its background with, read back
    // from the screen at the empty right end of the field.
    QColor paintedBackground() const
    {
        // grab() makes the widget paint itself, so this catches a field whose stored colour is
        // right but whose drawing is not. Five pixels in from the right and halfway down keeps
        // clear of the short text at the left.
        const QImage image = m_field->grab().toImage();
        return image.pixelColor(image.width() - 5, image.height() / 2);
    }

    std::string m_text = "abc";
    std::string m_other = "xyz";
    ui::VoTget* m_field = nullptr;
    ui::VoTget* m_next = nullptr;
};

TEST_F(VoTgetTest, FocusColoursWhileFocusedOwnColoursAfter)
{
    build();
    ASSERT_EQ(focused(), m_field);
    EXPECT_EQ(m_field->nClrText(), kit::kBlack);
    EXPECT_EQ(m_field->nClrPane(), kFocusBack);
    EXPECT_EQ(paintedBackground(), QColor(243, 250, 200));
    EXPECT_EQ(m_field->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
    // The saved colours are those from before the focus: the navy from the options, and the window
    // colour because no background was given.
    EXPECT_EQ(m_field->nOldClrFore, kit::kNavy);
    EXPECT_EQ(m_field->nOldClrBack, kit::GetSysColor(kit::COLOR_WINDOW));

    toNext();
    ASSERT_EQ(focused(), m_next);
    EXPECT_EQ(m_field->nClrText(), kit::kNavy);
    EXPECT_EQ(m_field->nClrPane(), kit::GetSysColor(kit::COLOR_WINDOW));
    EXPECT_EQ(paintedBackground(), kit::sysColor(kit::COLOR_WINDOW));
    EXPECT_EQ(m_field->palette().color(QPalette::Active, QPalette::Text),
              kit::toQColor(kit::kNavy));
    // The field now left has the focus colours.
    EXPECT_EQ(m_next->nClrPane(), kFocusBack);
}

TEST_F(VoTgetTest, ColourChangedWhileAwayIsKeptColourChangedWhileFocusedIsLost)
{
    build();
    toNext();
    // The field is not focused, so these become its own colours. The next focus saves them, and
    // leaving brings them back.
    m_field->SetColor(kit::kMaroon, kit::kWhite); // while away
    toField();
    EXPECT_EQ(m_field->nClrText(), kit::kBlack);
    EXPECT_EQ(m_field->nClrPane(), kFocusBack);
    toNext();
    EXPECT_EQ(m_field->nClrText(), kit::kMaroon);
    EXPECT_EQ(m_field->nClrPane(), kit::kWhite);

    toField();
    // Maroon on white was saved when the focus arrived, so leaving puts that back over the navy
    // set here.
    m_field->SetColor(kit::kNavy, kit::RGB(1, 2, 3)); // while focused
    toNext();
    EXPECT_EQ(m_field->nClrText(), kit::kMaroon);
    EXPECT_EQ(m_field->nClrPane(), kit::kWhite);
}

TEST_F(VoTgetTest, FocusColoursSetToNone)
{
    struct Case {
        std::string_view name;
        bool foreNone;
        bool backNone;
    };
    for (const Case& c : {Case{"text colour none", true, false},
                          Case{"background none", false, true}, Case{"both none", true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh dialog, because the previous one left its field with a focus
        // colour unset.
        reset();
        build();
        // The field has the focus right after build(), so it is left first; the unset colour then
        // takes effect on a complete focus change.
        toNext();
        if (c.foreNone)
            m_field->nClrForeFocus.reset();
        if (c.backNone)
            m_field->nClrBackFocus.reset();
        toField();
        // One unset colour switches off both: with only the background unset, the text stays navy
        // instead of turning black.
        EXPECT_EQ(m_field->nClrText(), kit::kNavy);
        EXPECT_EQ(m_field->nClrPane(), kit::GetSysColor(kit::COLOR_WINDOW));
        toNext();
        EXPECT_EQ(m_field->nClrText(), kit::kNavy);
    }
}

TEST_F(VoTgetTest, FocusColoursSetToNoneWhileFocusedStayAfterLeaving)
{
    build();
    ASSERT_EQ(focused(), m_field);
    // The focus colours are already on by now. With one of them unset, leaving skips the restore
    // too, so the field stays black on the focus background although its own text colour is navy.
    m_field->nClrBackFocus.reset();
    toNext();
    EXPECT_EQ(m_field->nClrText(), kit::kBlack);
    EXPECT_EQ(m_field->nClrPane(), kFocusBack);
}

TEST_F(VoTgetTest, SavedColoursAreNoneUntilTheFirstFocus)
{
    ui::BmpGetOptions first = options("first");
    first.bSetGet = m_other;
    // This field takes the initial focus, so the one under test is opened without ever having been
    // focused.
    ui::VoTget::New(first);
    ui::BmpGetOptions o = options("field");
    o.bSetGet = m_text;
    m_field = ui::VoTget::New(o);
    // The focus colours are there from construction, before the dialog opens, whereas the saved
    // colours stay without a value until a focus fills them.
    EXPECT_EQ(m_field->nClrForeFocus, kit::kBlack);
    EXPECT_EQ(m_field->nClrBackFocus, kFocusBack);
    open();
    EXPECT_FALSE(m_field->nOldClrFore.has_value());
    EXPECT_FALSE(m_field->nOldClrBack.has_value());
    EXPECT_EQ(m_field->ClassName(), "TGET");
}

} // namespace
