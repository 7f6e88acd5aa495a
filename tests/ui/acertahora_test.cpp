/*
 * Drives two twin dialogs, one that sets the date and time of up to eight panels and one that
 * clears them, and checks both what they show and the bytes they put on the serial line. The Twin
 * records hold what differs between the dialogs, so most tests loop over both with one body. A
 * pseudo-terminal takes the place of the port: a test works the controls inside the runScreen
 * callback and reads the sent frames from the master end. Pause length and the two observers are
 * settings outside the fixture, so TearDown has to put them back. The last test reaches the clock
 * dialog through the program's own menu.
 */
#include "tests/ui/lmr_fixture.h"
#include "tests/ui/screen_fixture.h"

#include "link/pause.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/check_box.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/menu.h"
#include "platform/kit/push_button.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/kit/dialog_helpers.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/gui_server_image.h"
#include "tests/support/pty.h"
#include "ui/acertahora.h"
#include "ui/fonts.h"
#include "ui/voget.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kittest::click;
using screentest::child;
using screentest::runScreen;
using storetest::addLines;

// Panel 2's and panel 6's stored lines and the frames they make with the
// default set-up (page width 12, end code "F").
const std::vector<storetest::Line> kPanel2Lines{{1, "Fixa", "R", 3, "OLA"}};
// The entry has no text, so its frame has no M part: the type gives [D] and the 5 gives [P5].
const std::vector<storetest::Line> kPanel6Lines{{1, "Data", " ", 5, ""}};
// OLA is filled up with nine blanks to the page width of 12, after the M and the stored R; the 3
// comes back as [P3].
const std::string kPanel2Frame = "[L2][MROLA         ][P3][F]";
const std::string kPanel6Frame = "[L6][D][P5][F]";

// The twins as the operator meets them. The date-and-time dialog opens on
// 18/09/2004, a Saturday (weekday digit 7).
struct Twin {
    // Goes into SCOPED_TRACE, so that a failure inside a loop over the twins tells which dialog it
    // belongs to.
    std::string_view name;
    void (*open)();
    // This text and the two after it are compared whole, trailing blanks included: the clock's
    // loading text ends in a blank and the clear dialog's does not.
    std::string_view sending;
    std::string_view loading;
    std::string_view done;
    // Whether the dialog has the date and time fields; without them the command carries no values
    // and is the same for every panel but for the address.
    bool fields;
    int checkBoxLeft; // pixels
    int statusLeft;
    const char* dialog; // its objectName
};

const Twin kClock{"date and time",    ui::ACERTAHORA, "Atualizando", "Carregando ",
                  "Ok         ",      true,           150,           230,
                  "acertahora_dialog"};
const Twin kClear{"clear", ui::ZERARPAINEL,     "Zerando", "Carregando", "Ok        ", false, 110,
                  200,     "zerarpainel_dialog"};
// The order matters to no test: each pass of a loop opens and ends its own dialog.
const Twin kTwins[] = {kClock, kClear};

// The command the twin sends to `panel`; `time` is what the time field shows.
std::string command(const Twin& twin, int panel, const std::string& time)
{
    const std::string address = "[L" + std::to_string(panel) + "]";
    // The time is not looked at here, so callers may pass an empty string for the clear dialog.
    if (!twin.fields)
        return address + "[Z][F]";
    // Only hours and minutes go out, and the year has two digits: panel 2 at 09:30:59 gives
    // [L2][A09:30/7/18/09/04][F]. The date part is fixed, so this holds only while the date field
    // is left as the dialog opened it.
    return address + "[A" + time.substr(0, 5) + "/7/18/09/04][F]";
}

kit::TCheckBox* checkBox(kit::TDialog& dialog, int panel)
{
    // Controls are found by object name, for panel 3 painel_3_check. The temporary string lives
    // until the whole expression is done, so the pointer from c_str() stays valid during the call.
    return child<kit::TCheckBox>(dialog, ("painel_" + std::to_string(panel) + "_check").c_str());
}

kit::TLabel* status(kit::TDialog& dialog, int panel)
{
    return child<kit::TLabel>(dialog, ("status_" + std::to_string(panel) + "_label").c_str());
}

kit::TPushButton* confirmar(kit::TDialog& dialog)
{
    return child<kit::TPushButton>(dialog, "confirmar_button");
}

kit::TPushButton* sair(kit::TDialog& dialog)
{
    return child<kit::TPushButton>(dialog, "sair_button");
}

std::string fieldText(kit::TDialog& dialog, const char* name)
{
    // A missing field gives an empty string, which makes the caller's comparison fail instead of
    // ending the whole test program on a null pointer.
    const ui::VoTget* field = child<ui::VoTget>(dialog, name);
    return field != nullptr ? field->text().toStdString() : std::string();
}

// The dialogs' owner and data files; every run's pause is shortened, and a
// pseudo-terminal stands in for COM1, the default set-up's port.
class AcertaHoraTest : public lmrtest::DialogOwner {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and startProgram() last, when the line is known to be
        // there and the pauses are already short. A failed ASSERT here leaves SetUp and the test
        // body is skipped, but TearDown still runs.
        lmrtest::DialogOwner::SetUp();
        ASSERT_TRUE(m_pty.ok()) << m_pty.error();
        lnk::setPauseLengthForTests(1ms);
        // The observer holds a pointer to this fixture, so it must be taken out again before the
        // fixture is destroyed.
        lnk::setPauseObserverForTests([this] { ++m_pauses; });
        startProgram();
    }

    void TearDown() override
    {
        // Cleared here too, although the test that sets it does so itself: the observer refers to
        // that test's local variables, and an ASSERT that leaves early would otherwise let it
        // outlive them.
        ui::setStatusObserverForTests({});
        lnk::setPauseObserverForTests({});
        lnk::setPauseLengthForTests(lnk::kPauseLength);
        lmrtest::DialogOwner::TearDown();
    }

    // Nothing more arrives on the line (within a short bound).
    [[nodiscard]] bool lineQuiet() { return m_pty.read(1, 200ms).empty(); }

    // Must stay above m_port, whose initializer asks it for the slave's name. Members are
    // destroyed in reverse, so the variable is put back before the terminal closes.
    testsupport::PseudoTerminal m_pty;
    testsupport::ScopedEnv m_port{"LUMORA_COM1", m_pty.slaveName()};
    // Pauses counted since SetUp, over all the dialogs a test opens; it is not set back between
    // the twins.
    int m_pauses = 0;
};

// Each twin is opened twice, and the tick set at the end of the first opening is what gives the
// second one its meaning: state kept between openings would show there.
TEST_F(AcertaHoraTest, EveryOpeningStartsUntickedBlankAndWithBothButtons)
{
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.name);
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            // The clock is read before the dialog opens and again once it is up, and the field
            // must lie between the two. Text of the fixed form hh:mm:ss sorts as the times do
            // within a day, so plain string comparison is enough.
            const std::string before = QTime::currentTime().toString("hh:mm:ss").toStdString();
            ASSERT_TRUE(runScreen(twin.open, twin.dialog, [&](kit::TDialog& dialog) {
                const std::string after = QTime::currentTime().toString("hh:mm:ss").toStdString();
                if (twin.fields) {
                    EXPECT_EQ(fieldText(dialog, "data_get"), "18/09/2004");
                    const std::string time = fieldText(dialog, "hora_get");
                    EXPECT_GE(time, before);
                    EXPECT_LE(time, after);
                } else {
                    // Without a name findChild matches any field of this type, so this rules out
                    // every entry field and not just the two known ones.
                    EXPECT_EQ(dialog.findChild<ui::VoTget*>(), nullptr);
                    EXPECT_EQ(dialog.findChild<QWidget*>("data_label"), nullptr);
                    EXPECT_EQ(dialog.findChild<QWidget*>("hora_label"), nullptr);
                }
                for (int n = 1; n <= 8; ++n) {
                    SCOPED_TRACE(n);
                    EXPECT_FALSE(checkBox(dialog, n)->isChecked());
                    EXPECT_EQ(checkBox(dialog, n)->text().toStdString(),
                              " Painel " + std::to_string(n) + " ");
                    EXPECT_EQ(status(dialog, n)->text(), "  ");
                }
                EXPECT_TRUE(confirmar(dialog)->isEnabled());
                EXPECT_TRUE(sair(dialog)->isEnabled());
                EXPECT_TRUE(dbf::workspace().isOpen("CFG"));
                EXPECT_TRUE(dbf::workspace().isOpen("ENV"));
                // Ticked in this opening, gone in the next.
                click(checkBox(dialog, 4));
                EXPECT_TRUE(checkBox(dialog, 4)->isChecked());
            }));
        }
    }
}

TEST_F(AcertaHoraTest, ControlsStandInOrderWithTheirSizesColoursAndFonts)
{
    struct Control {
        std::string name;
        QRect place; // pixels in the client area
    };
    // The order of this list is part of the test, as it is compared index by index with
    // dialog.controls(). A width of -1 marks a label whose position alone is checked.
    std::vector<Control> expected{
        {"panels_group", QRect(30, 60, 284, 190)}, {"data_label", QRect(50, 100, -1, -1)},
        {"hora_label", QRect(50, 160, -1, -1)},    {"data_get", QRect(50, 116, 80, 20)},
        {"hora_get", QRect(50, 176, 80, 20)},
    };
    // Rows are 20 pixels apart: panel 3's check box stands at 80 + 20 * 2 = 120.
    for (int n = 1; n <= 8; ++n)
        expected.push_back(
            {"painel_" + std::to_string(n) + "_check", QRect(150, 80 + 20 * (n - 1), 100, 16)});
    // The eight status labels follow all the check boxes instead of alternating with them, each 2
    // pixels lower than its box: panel 3's is at 122.
    for (int n = 1; n <= 8; ++n)
        expected.push_back(
            {"status_" + std::to_string(n) + "_label", QRect(230, 82 + 20 * (n - 1), 70, 16)});
    expected.push_back({"buttons_group", QRect(30, 260, 284, 60)});
    expected.push_back({"confirmar_button", QRect(50, 280, 120, 24)});
    expected.push_back({"sair_button", QRect(172, 280, 126, 24)});

    ASSERT_TRUE(runScreen(kClock.open, kClock.dialog, [&](kit::TDialog& dialog) {
        // This is an ASSERT and not an EXPECT because the loop below indexes the list up to the
        // expected size.
        const std::vector<kit::TControl*>& controls = dialog.controls();
        // The header band's five labels come first.
        ASSERT_EQ(controls.size(), 5 + expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Control& c = expected[i];
            SCOPED_TRACE(c.name);
            const QWidget* widget = controls[5 + i]->widget();
            EXPECT_EQ(widget->objectName().toStdString(), c.name);
            if (c.place.width() < 0)
                EXPECT_EQ(widget->pos(), c.place.topLeft());
            else
                EXPECT_EQ(widget->geometry(), c.place);
        }

        const QFont& bold = ui::FBOLD->qfont();
        const QFont& normal = ui::FNORMAL->qfont();
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(checkBox(dialog, n)->textColor(), kit::kNavy);
            EXPECT_EQ(checkBox(dialog, n)->backgroundColor(), kit::GetSysColor(kit::COLOR_BTNFACE));
            EXPECT_EQ(checkBox(dialog, n)->font(), bold);
            EXPECT_EQ(status(dialog, n)->textColor(), kit::kMaroon);
            EXPECT_EQ(status(dialog, n)->backgroundColor(), kit::GetSysColor(kit::COLOR_BTNFACE));
            EXPECT_EQ(status(dialog, n)->font(), bold);
        }
        for (const char* name : {"data_get", "hora_get"}) {
            SCOPED_TRACE(name);
            ui::VoTget* field = child<ui::VoTget>(dialog, name);
            EXPECT_EQ(field->font(), bold);
            EXPECT_FALSE(field->hasWhen());
            EXPECT_TRUE(field->updates());
        }
        // The date field has the focus: its own colours are the saved ones.
        ui::VoTget* date = child<ui::VoTget>(dialog, "data_get");
        // The saved colour is optional and is dereferenced on the next lines, so the test stops
        // here if the field has saved none.
        ASSERT_TRUE(date->nOldClrFore.has_value());
        EXPECT_EQ(*date->nOldClrFore, kit::kNavy);
        EXPECT_EQ(*date->nOldClrBack, kit::GetSysColor(kit::COLOR_WINDOW));
        EXPECT_EQ(child<ui::VoTget>(dialog, "hora_get")->nClrText(), kit::kNavy);
        EXPECT_EQ(child<ui::VoTget>(dialog, "hora_get")->nClrPane(),
                  kit::GetSysColor(kit::COLOR_WINDOW));
        EXPECT_EQ(date->cPicture(), "99/99/9999");
        EXPECT_EQ(child<ui::VoTget>(dialog, "hora_get")->cPicture(), "99:99:99");

        for (const char* name : {"data_label", "hora_label", "confirmar_button", "sair_button"}) {
            SCOPED_TRACE(name);
            const QWidget* widget = child<QWidget>(dialog, name);
            EXPECT_EQ(widget->font(), normal);
            // Labels and buttons draw their text with different palette roles; foregroundRole()
            // picks the one that applies to each widget.
            EXPECT_EQ(widget->palette().color(widget->foregroundRole()),
                      kit::sysColor(kit::COLOR_BTNTEXT));
        }
        EXPECT_EQ(child<kit::TLabel>(dialog, "data_label")->text(), "Data");
        EXPECT_EQ(child<kit::TLabel>(dialog, "hora_label")->text(), "Horário");
        EXPECT_EQ(confirmar(dialog)->text(), QStringLiteral("Confirmar"));
        EXPECT_EQ(sair(dialog)->text(), QStringLiteral("Sair"));
        // Neither Enter as a default nor Esc as a cancel is tied to Confirmar, while Esc belongs
        // to Sair; the test of the ways to end a dialog relies on the latter.
        EXPECT_FALSE(confirmar(dialog)->isDefault());
        EXPECT_FALSE(confirmar(dialog)->isCancel());
        EXPECT_TRUE(sair(dialog)->isCancel());
        EXPECT_TRUE(child<kit::TGroupBox>(dialog, "panels_group")->title().isEmpty());
        EXPECT_TRUE(child<kit::TGroupBox>(dialog, "buttons_group")->title().isEmpty());
    }));
}

TEST_F(AcertaHoraTest, ClearDialogsPanelsStand20And15UnitsFurtherLeftOnTheSameRows)
{
    std::vector<QRect> clock, clear;
    // The loop variable serves twice: it says where the places are stored and, by its address,
    // which twin to open.
    for (std::vector<QRect>* places : {&clock, &clear}) {
        const Twin& twin = places == &clock ? kClock : kClear;
        ASSERT_TRUE(runScreen(twin.open, twin.dialog, [&](kit::TDialog& dialog) {
            for (int n = 1; n <= 8; ++n) {
                // Check box and status label are stored in turn, so an even index is a check box
                // and an odd one a status label; index 5 is the label of panel 3.
                places->push_back(checkBox(dialog, n)->geometry());
                places->push_back(status(dialog, n)->geometry());
            }
        }));
    }
    // Both sizes are checked first, as the loop reads the two lists with one index.
    ASSERT_EQ(clock.size(), 16u);
    ASSERT_EQ(clear.size(), 16u);
    for (std::size_t i = 0; i < clock.size(); ++i) {
        SCOPED_TRACE(i);
        // One unit is 2 pixels across: the check boxes move 40 pixels, from 150 to 110, and the
        // labels 30, from 230 to 200. Moving by 0 downwards keeps the rows, and translated() keeps
        // the sizes.
        const int units = i % 2 == 0 ? 20 : 15;
        EXPECT_EQ(clear[i], clock[i].translated(-2 * units, 0));
    }
}

// What the operator could see at one status of a run.
struct Moment {
    // The number the observer was called with, which also picks the label that is looked at.
    int panel = 0;
    std::string status;   // the label's text
    std::string wire;     // what had come on the line since the moment before
    bool painted = false; // the X server showed the label as it now stands
    bool buttonsOff = false;
};

TEST_F(AcertaHoraTest, ConfirmarSendsEachTickedPanelInTurnWhileItsStatusIsPainted)
{
    // Stored once before the loop, so both twins must load the same lines and send the same frames
    // after their different commands.
    addLines(2, kPanel2Lines);
    addLines(6, kPanel6Lines);
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.name);
        ASSERT_TRUE(runScreen(twin.open, twin.dialog, [&](kit::TDialog& dialog) {
            // Taken before the run starts, as the expected commands are built from the text the
            // field shows and not from the clock.
            const std::string time = twin.fields ? fieldText(dialog, "hora_get") : "";
            // What the line carries by the time each status shows: nothing
            // new while a panel's command goes, its command once it loads,
            // its lines once it is done.
            const std::vector<Moment> expected{
                {2, std::string(twin.sending), "", true, true},
                {2, std::string(twin.loading), command(twin, 2, time), true, true},
                {2, std::string(twin.done), kPanel2Frame, true, true},
                {6, std::string(twin.sending), "", true, true},
                {6, std::string(twin.loading), command(twin, 6, time), true, true},
                {6, std::string(twin.done), kPanel6Frame, true, true},
            };
            std::vector<Moment> seen;
            // Called in the middle of the run, at each change of a status, so what it sees is the
            // state before the run goes on. It refers to local variables of this callback and is
            // therefore taken out right after the run.
            ui::setStatusObserverForTests([&](int panel) {
                const std::size_t step = seen.size();
                Moment m;
                m.panel = panel;
                kit::TLabel* label = status(dialog, panel);
                m.status = label->text();
                // The length expected at this step decides how much to read, so the read returns
                // as soon as the frame is complete. A status beyond the expected ones asks for one
                // byte, which avoids indexing past the list; the size check below then reports it.
                const std::size_t want = step < expected.size() ? expected[step].wire.size() : 1;
                // Where no bytes are expected nothing is read, and whatever is on the line stays
                // there for the next moment's read.
                m.wire = want > 0 ? m_pty.read(want, 2s) : "";
                // Compares the pixels the X server has with a fresh rendering of the label. They
                // differ when a repaint is only queued. The null check is needed because two empty
                // images would count as equal.
                const QImage shown = testgui::serverImage(*label);
                m.painted = !shown.isNull() && shown == testgui::renderedImage(*label);
                m.buttonsOff = !confirmar(dialog)->isEnabled() && !sair(dialog)->isEnabled();
                seen.push_back(m);
            });

            // Panel 6 is ticked before panel 2 on purpose: the expected list has 2 first, so
            // sending must go by panel number and not by the order of the clicks.
            click(checkBox(dialog, 6));
            click(checkBox(dialog, 2));
            click(confirmar(dialog));

            ui::setStatusObserverForTests({});
            // The run is over when click() returns, so the list is complete here. The sizes must
            // agree before the loop indexes both lists.
            ASSERT_EQ(seen.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(expected[i].status + " of panel " + std::to_string(expected[i].panel));
                EXPECT_EQ(seen[i].panel, expected[i].panel);
                EXPECT_EQ(seen[i].status, expected[i].status);
                EXPECT_EQ(seen[i].wire, expected[i].wire);
                EXPECT_TRUE(seen[i].painted) << "the label was not painted before the run went on";
                EXPECT_TRUE(seen[i].buttonsOff);
            }
            // All expected frames have been read by the observer, so anything that still arrives
            // was sent in excess.
            EXPECT_TRUE(lineQuiet());
            for (int n : {1, 3, 4, 5, 7, 8})
                EXPECT_EQ(status(dialog, n)->text(), "  ") << n;
            EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));

            // Done: one run per opening.
            EXPECT_TRUE(sair(dialog)->isEnabled());
            // After a run Confirmar stays off while Sair comes back. Ticking another panel still
            // works but does not turn Confirmar on again, so the second click sends nothing.
            EXPECT_FALSE(confirmar(dialog)->isEnabled());
            click(checkBox(dialog, 3));
            EXPECT_TRUE(checkBox(dialog, 3)->isChecked());
            click(confirmar(dialog));
            EXPECT_TRUE(lineQuiet());
            EXPECT_EQ(status(dialog, 3)->text(), "  ");
            click(sair(dialog));
        }));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
    }
}

// The weekday must follow the edited date. The digit is 7 for a Saturday and 3 for the Tuesday
// typed here, so the count starts with 1 on Sunday. The seconds typed, 59, do not appear in the
// command.
TEST_F(AcertaHoraTest, DateAndTimeEditedInTheFieldsAreTheOnesSent)
{
    ASSERT_TRUE(runScreen(kClock.open, kClock.dialog, [&](kit::TDialog& dialog) {
        ASSERT_EQ(dialog.focusedControl(), child<ui::VoTget>(dialog, "data_get"));
        // Home puts the cursor on the first position, so the digits typed next replace the date
        // from its start; the separators come from the field's picture and are not typed.
        kittest::key(dialog, Qt::Key_Home);
        kittest::type(dialog, "25122007");
        kittest::key(dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog.focusedControl(), child<ui::VoTget>(dialog, "hora_get"));
        kittest::key(dialog, Qt::Key_Home);
        kittest::type(dialog, "093059");
        EXPECT_EQ(fieldText(dialog, "hora_get"), "09:30:59");
        // Straight from the field to the button: leaving the field stores it.
        click(checkBox(dialog, 1));
        ASSERT_TRUE(checkBox(dialog, 1)->isChecked());
        // The frames are read only after the dialog has ended. They are still there because the
        // pseudo-terminal keeps a slave descriptor of its own open.
        click(confirmar(dialog));
    }));
    // 25/12/2007 was a Tuesday; panel 1 has no lines.
    EXPECT_EQ(m_pty.read(100, 1s), "[L1][A09:30/3/25/12/07][F][L1][F]");
}

// An empty run still counts as the one run of this opening, so Confirmar goes off. No pause may
// happen either, as there is no panel to wait for.
TEST_F(AcertaHoraTest, ConfirmarWithNothingTickedSendsNothingAndEndsTheRun)
{
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.name);
        ASSERT_TRUE(runScreen(twin.open, twin.dialog, [&](kit::TDialog& dialog) {
            click(confirmar(dialog));
            EXPECT_FALSE(confirmar(dialog)->isEnabled());
            EXPECT_TRUE(sair(dialog)->isEnabled());
            for (int n = 1; n <= 8; ++n)
                EXPECT_EQ(status(dialog, n)->text(), "  ") << n;
        }));
        EXPECT_TRUE(lineQuiet());
        EXPECT_EQ(m_pauses, 0);
    }
}

TEST_F(AcertaHoraTest, EscTheCloseBoxAndSairEndTheDialogWithEveryTableClosed)
{
    // A way to end the dialog, with the name that the trace shows for it.
    struct Case {
        std::string_view name;
        std::function<void(kit::TDialog&)> end;
    };
    const Case cases[] = {
        {"Sair", [](kit::TDialog& d) { click(sair(d)); }},
        {"close box", [](kit::TDialog& d) { d.close(); }},
        {"Esc on a check box",
         [](kit::TDialog& d) {
             click(checkBox(d, 5));
             kittest::key(d, Qt::Key_Escape);
         }},
        {"Esc on a push button",
         [](kit::TDialog& d) {
             // Only the focus is moved, without a click, as a click on Sair would end the dialog
             // before Esc is tried.
             sair(d)->giveFocus();
             kittest::key(d, Qt::Key_Escape);
         }},
    };
    for (const Twin& twin : kTwins) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(twin.name) + ", " + std::string(c.name));
            bool ended = false;
            ASSERT_TRUE(runScreen(twin.open, twin.dialog, [&](kit::TDialog& dialog) {
                c.end(dialog);
                // Looked at inside the callback, right after the action, while the dialog can
                // still be asked. The variable stays false if the callback never gets this far.
                ended = !dialog.isVisible();
            }));
            EXPECT_TRUE(ended);
            EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
            EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
            EXPECT_TRUE(lineQuiet()) << "ending sends nothing";
        }
    }

    // Esc in an entry field keeps the dialog open.
    ASSERT_TRUE(runScreen(kClock.open, kClock.dialog, [&](kit::TDialog& dialog) {
        // In the entry fields Esc must not reach the cancel button. Both fields are tried in one
        // opening, which also shows that the first Esc left the dialog usable.
        for (const char* name : {"data_get", "hora_get"}) {
            child<ui::VoTget>(dialog, name)->giveFocus();
            kittest::key(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog.isVisible()) << name;
        }
    }));
}

TEST_F(AcertaHoraTest, SendTablesThatCannotBeOpenedAreNamedAndNoDialogOpens)
{
    // A workspace apart from the one the dialogs use, so its hold on the table acts as that of a
    // second user. It stays open through both twins.
    dbf::Workspace other; // another copy of the program holds the set-up
    ASSERT_TRUE(other.open("HELD", store::D00CFG).ok());
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.name);
        testgui::BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        bool dialogSeen = false;
        QTimer watch;
        // open() does not return until its box is answered, so a timer looks in from the event
        // loop that runs meanwhile. The message box is not a TDialog and so does not count, and
        // the |= keeps a dialog that was seen only briefly.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            dialogSeen |= qobject_cast<kit::TDialog*>(QApplication::activeModalWidget()) != nullptr;
        });
        watch.start(1);

        twin.open();

        // Exactly one box, checked before its record is taken by index.
        ASSERT_EQ(boxes.records().size(), 1u);
        const testgui::BoxRecord& box = boxes.records()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral(" Atenção "));
        // Only the beginning is compared, which leaves the rest of the message open.
        EXPECT_TRUE(box.text.startsWith(
            QStringLiteral("Não foi possível abrir o arquivo ARQUIVOS/ARQCFG.SYS\r\n"
                           "O arquivo está em uso por outra cópia do sistema.")))
            << box.text.toStdString();
        EXPECT_FALSE(dialogSeen);
        // The failure must leave nothing half open, neither the table that is held nor the other
        // one.
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
    }
    (void)other.closeAll();
}

// Does not build on AcertaHoraTest, because here the program's own main does the starting; the
// port, the pause and the terminal are therefore set up in the test itself.
class AcertaHoraFromMainTest : public lmrtest::WorkingFolder {};

TEST_F(AcertaHoraFromMainTest, MenuItemSetsTheClockOfPanel2AndLoadsItsLines)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    lnk::setPauseLengthForTests(1ms);
    testgui::BoxAnswerer boxes; // a box would fail the test
    // Filled inside the run and checked after it, so both are declared outside the callbacks.
    std::string time;
    bool driven = false;

    lmrtest::MainRun run([&] {
        addLines(2, kPanel2Lines);
        QAction* item = nullptr;
        // The item is looked for by its text in every popup of the main menu, so the test does not
        // depend on its position.
        for (QAction* popup : ui::OWND->menu()->actions()) {
            for (QAction* action : popup->menu()->actions()) {
                if (action->text() == kit::menuText("Acertar Data e Hora"))
                    item = action;
            }
        }
        // In a lambda an ASSERT leaves only the lambda. If the item is missing, driven stays false
        // and the check after the run fails as well.
        ASSERT_NE(item, nullptr);
        driven = runScreen([item] { item->trigger(); }, kClock.dialog,
                           [&](kit::TDialog& dialog) {
                               EXPECT_EQ(dialog.windowTitle(),
                                         QStringLiteral("  Acertar Data e Hora dos paineis"));
                               time = fieldText(dialog, "hora_get");
                               click(checkBox(dialog, 2));
                               click(confirmar(dialog));
                               click(sair(dialog));
                           });
    });
    ASSERT_TRUE(run.run());
    EXPECT_TRUE(driven);
    // The test sets the pause itself, and its fixture class adds no TearDown that would put it
    // back.
    lnk::setPauseLengthForTests(lnk::kPauseLength);

    // Makes sure a full hh:mm:ss was read from the field before its first five characters go into
    // the expected command.
    ASSERT_EQ(time.size(), 8u);
    const std::string expected = "[L2][A" + time.substr(0, 5) + "/7/18/09/04][F]" + kPanel2Frame;
    // Asks for one byte more than the 26 of the command and the 27 of the panel's frame, so the
    // read waits out its second and an extra byte would show as a difference.
    EXPECT_EQ(pty.read(expected.size() + 1, 1s), expected);
    EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
}

} // namespace
