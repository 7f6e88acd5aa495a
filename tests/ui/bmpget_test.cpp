/*
 * Exercises a text field that can carry a bitmap button: where the bitmap sits, when it exists,
 * and how F2 or a click runs the field's action. Except for the last test, which stores values
 * without opening anything, the tests fill an options object, make the field from it, call open(),
 * and only then look for the bitmap, since it does not exist earlier. The fields are bound to
 * strings of the fixture or the test, so a changed string shows whether a call refreshed the
 * field.
 */
#include "tests/ui/get_fixture.h"

#include "platform/kit/get.h"

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

using gettest::FieldDialog;

// Small bitmaps made by the test, as files: the screens' resources hold no
// bitmap of these widths.
class BmpGetTest : public FieldDialog {
protected:
    // The base set-up goes first. A fatal failure here keeps the test body from running, so no
    // test goes on without a directory for its bitmaps.
    void SetUp() override
    {
        FieldDialog::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Saves a one-colour picture and returns its path. The file name holds only the size, so a
    // second call with the same size rewrites the same file and returns an equal path; the
    // SetBitmap test compares paths that way.
    std::string bitmap(int width, int height = 12)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        const QString path = m_dir.filePath(QStringLiteral("bmp%1x%2.png").arg(width).arg(height));
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    // The field 100 pixels wide and 20 high (50 x 10 control units).
    ui::BmpGetOptions fieldOptions(std::string_view name) { return options(name, 50, 10); }

    // Removes the saved bitmaps from the disk when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::string m_text = "abc";
    std::string m_other = "xyz";
};

// Without a scroll bar the opening position is field width less bitmap width less a gap: 2 for 12
// pixels (100 - 12 - 2 = 86), 5 from 13 pixels on (100 - 13 - 5 = 82). A scroll bar takes 17 more,
// so 79 becomes 62. After a resize the gap is 5 for small bitmaps too: 120 - 12 - 5 = 103. In a
// right-aligned field the bitmap stays at 2, whatever the widths.
TEST_F(BmpGetTest, BitmapPlacesAtTheFieldsEdge)
{
    struct Case {
        std::string_view name;
        int bitmapWidth;
        bool right;
        bool spinner;
        int top;
        int left;
        int leftAfterResizeTo120;
    };
    const std::vector<Case> cases = {
        {"small bitmap", 12, false, false, 1, 86, 103},
        {"large bitmap", 16, false, false, 2, 79, 99},
        {"large bitmap beside a scroll bar", 16, false, true, 2, 62, 82},
        {"small bitmap beside a scroll bar", 12, false, true, 1, 69, 86},
        {"13 pixels counts as large", 13, false, false, 2, 82, 102},
        {"right-aligned field, small", 12, true, false, 1, 2, 2},
        {"right-aligned field, large", 16, true, false, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ui::BmpGetOptions o = fieldOptions("field");
        o.bSetGet = m_text;
        o.lRight = c.right;
        o.lSpinner = c.spinner;
        o.cBmpFile = bitmap(c.bitmapWidth);
        o.bAction = [](ui::TBmpGet&) { return 0L; };
        ui::VoTget* field = ui::VoTget::New(o);
        // The expected positions are worked out for this width, so the case stops here if it
        // differs.
        ASSERT_EQ(field->nWidth(), 100);
        EXPECT_EQ(field->oBmp(), nullptr); // made when the dialog's window is made
        open();
        ASSERT_NE(field->oBmp(), nullptr);
        EXPECT_EQ(field->oBmp()->parentWidget(), field);
        EXPECT_EQ(field->oBmp()->pos(), QPoint(c.left, c.top));
        EXPECT_EQ(field->oBmp()->width(), c.bitmapWidth);
        field->resize(120, field->height());
        EXPECT_EQ(field->oBmp()->x(), c.leftAfterResizeTo120);
        m_dialog.reset();
    }
}

// Each case lacks the action, a usable name, or both. Names of blanks only count as no name.
TEST_F(BmpGetTest, NoBitmapWithoutBothActionAndName)
{
    struct Case {
        std::string_view name;
        bool action;
        std::string resName;
        bool file;
    };
    const std::vector<Case> cases = {
        {"action and no names", true, "", false},
        {"action and blank names", true, "   ", false},
        {"file and no action", false, "", true},
        {"resource name and no action", false, "ok2", false},
        {"the system's fields: nothing", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ui::BmpGetOptions o = fieldOptions("field");
        o.bSetGet = m_text;
        o.cResName = c.resName;
        if (c.file)
            o.cBmpFile = bitmap(12);
        if (c.action)
            o.bAction = [](ui::TBmpGet&) { return 1L; };
        ui::VoTget* field = ui::VoTget::New(o);
        open();
        // A direct call must not make a bitmap either. The child search that follows would also
        // find one that exists while oBmp() is null.
        field->Default();
        EXPECT_EQ(field->oBmp(), nullptr);
        EXPECT_EQ(field->findChild<ui::BmpGetBitmap*>(), nullptr);
        EXPECT_FALSE(field->bResized());
        m_dialog.reset();
    }
}

// The action's result comes back from KeyDown: 7 here, against the 0 that a field without an
// action returns. The real key press takes the same way, hence the second run, and leaves the text
// alone.
TEST_F(BmpGetTest, F2RunsTheActionInsteadOfTheKeyDownHandling)
{
    int runs = 0;
    ui::TBmpGet* seenField = nullptr;
    ui::BmpGetOptions o = fieldOptions("field");
    o.bSetGet = m_text;
    o.bAction = [&](ui::TBmpGet& field) {
        ++runs;
        seenField = &field;
        return 7L;
    };
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    EXPECT_EQ(field->KeyDown(kit::VK_F2, 0), 7);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenField, field);
    QTest::keyClick(field, Qt::Key_F2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(field->text(), "abc");
    // Other keys still reach the kit's handling.
    QTest::keyClick(field, Qt::Key_End);
    // End puts the cursor behind the "c" and Backspace removes it; the text keeps its three
    // places, so a blank fills the last one.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "ab ");
}

TEST_F(BmpGetTest, F2InTheSystemsFieldsIsTheKitsKeyDownOnly)
{
    ui::BmpGetOptions o = fieldOptions("field"); // as every screen makes them
    o.bSetGet = m_text;
    o.cPicture = "@K";
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    EXPECT_EQ(field->KeyDown(kit::VK_F2, 0), 0);
    QTest::keyClick(field, Qt::Key_F2);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->oBmp(), nullptr);
    EXPECT_FALSE(field->nStyle() & kit::WS_VSCROLL);
    EXPECT_EQ(field->ClassName(), "TGET");
    // The "K" still clears on the first character: F2 is no cursor movement.
    gettest::typeText(field, "z");
    EXPECT_EQ(field->text(), "z  ");
}

// The first field is made first and takes the focus on opening. Its validation returns letGo, so
// the click on the other field's bitmap can move the focus, and run the action, only once letGo is
// true.
TEST_F(BmpGetTest, ClickOnTheBitmapRunsTheActionOnlyWhenTheFocusCanMove)
{
    bool letGo = false;
    std::string first = "   ";
    ui::BmpGetOptions f = fieldOptions("first");
    f.bSetGet = first;
    f.bValid = [&] { return letGo; };
    ui::VoTget* holder = ui::VoTget::New(f);

    int runs = 0;
    ui::BmpGetOptions o = fieldOptions("field");
    o.bSetGet = m_text;
    o.cBmpFile = bitmap(16);
    o.bAction = [&](ui::TBmpGet&) {
        ++runs;
        return 0L;
    };
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    ASSERT_EQ(focused(), holder);
    ASSERT_NE(field->oBmp(), nullptr);

    QTest::mouseClick(field->oBmp(), Qt::LeftButton);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(focused(), holder);

    letGo = true;
    QTest::mouseClick(field->oBmp(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(field->lFocused());

    // The click action as made by Default: the result of the action, or none.
    ASSERT_TRUE(field->bBmpAction());
    // This call runs the action once more. An optional holding 0 is a result and differs from an
    // empty one, which means that no action ran.
    EXPECT_EQ(field->bBmpAction()(), std::optional<long>(0));
}

TEST_F(BmpGetTest, SetBitmapReplacesAndAnEmptyActionLeavesNone)
{
    ui::BmpGetOptions o = fieldOptions("field");
    o.bSetGet = m_text;
    o.cBmpFile = bitmap(12);
    o.bAction = [](ui::TBmpGet&) { return 1L; };
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    ASSERT_NE(field->oBmp(), nullptr);

    // Changes the bound string behind the field's back, so that the text check below can tell
    // whether SetBitmap refreshed the field.
    m_text = "new";
    field->SetBitmap(
        "", bitmap(16), [](ui::TBmpGet&) { return 2L; }, QCursor(Qt::PointingHandCursor));
    ASSERT_NE(field->oBmp(), nullptr);
    // The old bitmap must be gone at once, not merely replaced in oBmp(). The new one is 16 wide,
    // so it sits at 100 - 16 - 5 = 79.
    EXPECT_EQ(field->findChildren<ui::BmpGetBitmap*>().size(), 1);
    EXPECT_EQ(field->oBmp()->pos(), QPoint(79, 2));
    EXPECT_EQ(field->oBmp()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(field->text(), "new"); // refreshed
    EXPECT_EQ(field->KeyDown(kit::VK_F2, 0), 2);

    // A file without an action gives no bitmap, but the file name is still stored.
    field->SetBitmap("", bitmap(16), nullptr);
    EXPECT_EQ(field->oBmp(), nullptr);
    EXPECT_TRUE(field->findChildren<ui::BmpGetBitmap*>().isEmpty());
    EXPECT_FALSE(field->bAction());
    EXPECT_EQ(field->cBmpFile(), bitmap(16));
}

// The string is changed before the call and the field still shows "abc", which is the difference
// from SetBitmap. With the action emptied, F2 falls back to the plain handling and returns 0.
TEST_F(BmpGetTest, DelBitmapEmptiesEverythingWithoutRefresh)
{
    ui::BmpGetOptions o = fieldOptions("field");
    o.bSetGet = m_text;
    o.cResName = "ok2";
    o.cBmpFile = bitmap(12);
    o.bAction = [](ui::TBmpGet&) { return 1L; };
    ui::VoTget* field = ui::VoTget::New(o);
    open();
    ASSERT_NE(field->oBmp(), nullptr);
    m_text = "new";
    field->DelBitmap();
    EXPECT_EQ(field->oBmp(), nullptr);
    EXPECT_TRUE(field->findChildren<ui::BmpGetBitmap*>().isEmpty());
    EXPECT_EQ(field->cResName(), "");
    EXPECT_EQ(field->cBmpFile(), "");
    EXPECT_FALSE(field->bAction());
    EXPECT_FALSE(field->oBmpCursor().has_value());
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->KeyDown(kit::VK_F2, 0), 0);
}

// The options are filled by hand, so the owner window has to be set too. The dialog is not opened,
// so the test looks at stored values only: the object name is built from nId, and F2 already runs
// the action.
TEST_F(BmpGetTest, ReDefineStoresTheBitmapValues)
{
    ui::BmpGetOptions r;
    r.nId = 101;
    r.nRow = 40; // a field from the resources takes no place of its own
    r.bSetGet = m_text;
    r.oWnd = m_dialog.get();
    r.cPicture = "@!";
    r.cResName = "relogio";
    r.cBmpFile = "x.bmp";
    r.bAction = [](ui::TBmpGet&) { return 3L; };
    ui::TBmpGet* field = ui::TBmpGet::ReDefine(r);
    EXPECT_EQ(field->objectName(), "get101");
    EXPECT_EQ(field->pos(), QPoint(0, 0));
    EXPECT_EQ(field->cResName(), "relogio");
    EXPECT_EQ(field->cBmpFile(), "x.bmp");
    EXPECT_EQ(field->cPicture(), "@!");
    EXPECT_EQ(field->KeyDown(kit::VK_F2, 0), 3);
    EXPECT_EQ(field->ClassName(), "TGET");
}

} // namespace
