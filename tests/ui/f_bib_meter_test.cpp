/*
 * Runs PMETER's modal progress dialog and BUILDINDEX, the index build that shows its progress in
 * it. PMETER opens the dialog, hands the meter, the label, the dialog and an end flag to an
 * action, and closes the dialog when the action returns or throws. As the call blocks, the tests
 * look on from event filters, from inside the action or through the recorded message boxes. The
 * index tests pass the file, tag and key through named values and compare the result with a
 * reference file.
 */
#include "tests/ui/f_bib_fixture.h"

#include "platform/dbf/table.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/label.h"
#include "platform/kit/meter.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "ui/f_bib.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a test saw of PMETER's dialog while it was open.
struct Seen {
    // Tells a dialog that never appeared from one that showed empty values.
    bool shown = false;
    std::string title;
    std::string message;
    QRect geometry;
    Qt::WindowFlags flags;
    bool modal = false;
};

// Watches for PMETER's dialog being shown and notes what it shows; a dialog
// still open after a time limit is closed, so no test hangs on it.
class MeterWatch : public QObject {
public:
    MeterWatch()
    {
        // PMETER creates the dialog itself, so the test has no pointer to it beforehand; a filter
        // on the application sees the events of every widget.
        qApp->installEventFilter(this);
        m_limit.setSingleShot(true);
        m_limit.setInterval(20000);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal dialog is open or another kind of widget is, and
            // the time limit then does nothing.
            if (auto* dialog = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog was still open";
                // While the action runs, the dialog's valid check refuses every close, end()
                // included; clearing it lets the next line work.
                dialog->setValid({});
                dialog->end();
            }
        });
        m_limit.start();
    }
    ~MeterWatch() override { qApp->removeEventFilter(this); }

    Seen seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The object name picks out PMETER's dialog and is what the cast below rests on.
        if (event->type() == QEvent::Show && watched->objectName() == "pmeter_dialog") {
            auto* dialog = static_cast<kit::TDialog*>(watched);
            seen.shown = true;
            seen.title = dialog->windowTitle().toStdString();
            seen.geometry = dialog->geometry();
            seen.flags = dialog->windowFlags();
            seen.modal = dialog->isModal();
            if (auto* label = dialog->findChild<kit::TLabel*>("message_label"))
                seen.message = label->text();
        }
        // False passes the event on, so watching doesn't change how the dialog behaves.
        return false;
    }

private:
    QTimer m_limit;
};

// The fixture has the function's name, so the tests write ui::PMETER to reach the function.
class PMETER : public fbibtest::SharedRoutines {
protected:
    void SetUp() override
    {
        fbibtest::SharedRoutines::SetUp();
        // The checks read FNORMAL and FBOLD, so the fonts must exist first.
        ui::PFONTES();
    }
};

TEST_F(PMETER, WithNoArgumentsShowsItsDefaultsAndClosesAtOnce)
{
    MeterWatch watch;
    EXPECT_FALSE(ui::PMETER());
    ASSERT_TRUE(watch.seen.shown);
    EXPECT_EQ(watch.seen.title, " Aguarde");
    EXPECT_EQ(watch.seen.message, "Processando...");
    EXPECT_EQ(watch.seen.geometry.size(), QSize(345, 125));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((watch.seen.geometry.center() - centre).manhattanLength(), 2);
    EXPECT_TRUE(watch.seen.flags.testFlag(Qt::FramelessWindowHint)) << "window style 0: no caption";
    EXPECT_FALSE(watch.seen.flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(watch.seen.modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed when PMETER returns";
}

TEST_F(PMETER, TheActionGetsTheLabelAndTheMeter)
{
    MeterWatch watch;
    // Shows that the action was called; its checks would otherwise be skipped unnoticed.
    bool ran = false;
    EXPECT_FALSE(ui::PMETER(
        [&](kit::TMeter& meter, kit::TLabel& label, kit::TDialog& dialog, bool& end) {
            ran = true;
            // The flag starts as false; setting it is how a running action is asked to stop.
            EXPECT_FALSE(end);
            EXPECT_TRUE(dialog.isVisible()) << "after the first paint";
            EXPECT_EQ(label.text(), "Gerando índices");
            EXPECT_EQ(label.geometry(), QRect(20, 16, 260, 30));
            EXPECT_EQ(label.font(), ui::FNORMAL->qfont());
            EXPECT_EQ(meter.geometry(), QRect(20, 50, 300, 20));
            EXPECT_EQ(meter.font(), ui::FBOLD->qfont());
            EXPECT_EQ(meter.total(), 10);
            EXPECT_EQ(meter.paneColor(), 9689566u);
            EXPECT_EQ(meter.meterTextColor(), 0u);
            EXPECT_EQ(meter.barColor(), 16711680u);
            EXPECT_EQ(meter.barTextColor(), 16777215u);
        },
        "Gerando índices", "  Índices"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(watch.seen.title, "  Índices");
}

TEST_F(PMETER, RefusesToCloseWhileItsActionRuns)
{
    MeterWatch watch;
    EXPECT_FALSE(ui::PMETER([](kit::TMeter&, kit::TLabel&, kit::TDialog& dialog, bool&) {
        dialog.close(); // the close box
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // The program's own end is refused like the close box and Escape, so the meter and label
        // outlive the action that uses them.
        dialog.end();
        EXPECT_TRUE(dialog.isVisible());
    }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed once the action returned";
}

TEST_F(PMETER, AnErrorInTheActionIsReportedAndTheDialogStillCloses)
{
    MeterWatch watch;
    testgui::BoxAnswerer boxes;
    // The answer is set beforehand, because the box appears while PMETER is still blocking.
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(ui::PMETER([](kit::TMeter&, kit::TLabel&, kit::TDialog&, bool&) {
        throw std::runtime_error("falhou");
    }));
    EXPECT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ARQ003 of the reference files: 999 records in scrambled positions, and the
// reference engine's index of them.
class BUILDINDEX : public PMETER {
protected:
    void SetUp() override
    {
        PMETER::SetUp();
        // The tests work on a copy in the working folder and leave the reference file as it is.
        fs::copy_file(storetest::fixtureDir() / "ARQ003.DBC", "ARQ003.DBC");
        // The copy can take over a read-only mode from its source, so the owner's write permission
        // is added.
        fs::permissions("ARQ003.DBC", fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(dbf::workspace().open("ARQ", "ARQ003.DBC").ok());
        // BUILDINDEX has no parameters for the index file, the tag and the key; it finds them
        // under these names.
        ui::setNamedValue("INDICE", "ARQ003.I01");
        ui::setNamedValue("XTAG", "ARQ003");
        ui::setNamedValue("VARIAVEL", "posicao");
    }

    // Every value the meter showed, as it painted.
    class MeterValues : public QObject {
    public:
        std::vector<double> values;
        double total = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                // The cast holds because this filter is installed on the meter alone.
                auto* meter = static_cast<kit::TMeter*>(watched);
                // Repaints with an unchanged value are dropped, so each step is noted once.
                if (values.empty() || values.back() != meter->current())
                    values.push_back(meter->current());
                total = meter->total();
            }
            return false;
        }
    };
};

TEST_F(BUILDINDEX, BuildsAnOrderThatReadsInKeyOrderInTheReferenceFormat)
{
    MeterWatch watch;
    MeterValues shown;
    ui::PMETER([&](kit::TMeter& meter, kit::TLabel& label, kit::TDialog& dialog, bool& end) {
        // The meter exists only while PMETER runs, so the filter is installed from inside the
        // action.
        meter.installEventFilter(&shown);
        ui::BUILDINDEX(meter, label, dialog, end);
    });
    EXPECT_EQ(shown.total, 999);
    std::vector<double> everyRecord;
    for (int r = 1; r <= 999; ++r)
        everyRecord.push_back(r);
    // std::includes needs both lists sorted, so this also relies on the meter never stepping back.
    // Further values, such as a 0 at the start, are allowed.
    EXPECT_TRUE(std::includes(shown.values.begin(), shown.values.end(), everyRecord.begin(),
                              everyRecord.end()))
        << "the meter showed every record number in turn";

    // In key order: positions rising, equal positions by record number.
    dbf::Table& t = *dbf::workspace().table("ARQ");
    ASSERT_TRUE(t.hasOrder());
    ASSERT_TRUE(t.goTop().ok());
    // Pairs compare by position first and by record number on a tie, so one is_sorted call checks
    // both rules.
    std::vector<std::pair<double, std::uint32_t>> walk;
    for (; !t.eof(); (void)t.skip())
        walk.emplace_back(t.number("posicao"), t.recNo());
    EXPECT_EQ(walk.size(), t.keyCount());
    // The bound lies below 999, so a key for every record is not demanded.
    EXPECT_GT(walk.size(), 900u);
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end()));
    // Closed before the index file is read from the disk. The reference t must not be used from
    // here on.
    ASSERT_TRUE(dbf::workspace().closeAll().ok());

    // The reference engine's file for the same table: the same file header,
    // tag directory and tag header. Only where the tree's pages lie may
    // differ, and so the root pointer (tag header bytes 0 to 3), and the
    // bytes 24 to 91 that the format leaves reserved to each engine.
    const std::string built = storetest::readFile("ARQ003.I01");
    const std::string reference = storetest::readFile(storetest::fixtureDir() / "ARQ003.I01");
    // 0xA00 is 0x600 plus the 1024 bytes of the tag header, so the substr calls below stay within
    // the file.
    ASSERT_GE(built.size(), 0xA00u);
    EXPECT_EQ(built.size() % 512, 0u);
    EXPECT_TRUE(storetest::sameBytes(built.substr(0, 0x600), reference.substr(0, 0x600)))
        << "file header and tag directory";
    constexpr std::size_t kTag = 0x600;
    // Covers bytes 4 to 23 of the tag header; the comparison after it takes up again at 92 and
    // runs to 1023.
    EXPECT_TRUE(storetest::sameBytes(built.substr(kTag + 4, 20), reference.substr(kTag + 4, 20)))
        << "tag header up to the reserved bytes";
    EXPECT_TRUE(storetest::sameBytes(built.substr(kTag + 92, 1024 - 92),
                                     reference.substr(kTag + 92, 1024 - 92)))
        << "tag header after the reserved bytes, the key expression included";

    // Opened again, the order agrees with its table as it stands.
    ASSERT_TRUE(dbf::workspace().open("ARQ", "ARQ003.DBC").ok());
    ASSERT_TRUE(dbf::workspace().table("ARQ")->attachIndex("ARQ003.I01").ok());
    // The order was taken from the file as it stands, not built again on attaching.
    EXPECT_FALSE(dbf::workspace().table("ARQ")->orderRebuilt());
}

TEST_F(BUILDINDEX, StopsWhenTheEndFlagIsSet)
{
    MeterWatch watch;
    double reached = 0;
    ui::PMETER([&](kit::TMeter& meter, kit::TLabel& label, kit::TDialog& dialog, bool& end) {
        // Runs among the window messages the build lets through.
        QTimer stopper;
        // An interval of 0 fires whenever the event loop is run, so this works only because the
        // build processes events between records.
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (meter.current() >= 100)
                end = true;
        });
        stopper.start(0);
        ui::BUILDINDEX(meter, label, dialog, end);
        // Noted inside the action, as the meter is gone once PMETER has returned.
        reached = meter.current();
    });
    // Several records may pass between two ticks, so the build can stop somewhat after 100 but
    // must stop before the last record.
    EXPECT_GE(reached, 100);
    EXPECT_LT(reached, 999);
    EXPECT_FALSE(dbf::workspace().table("ARQ")->hasOrder());
    EXPECT_FALSE(fs::exists("ARQ003.I01")) << "a stopped build writes no index";
}

TEST_F(BUILDINDEX, AFailedBuildIsReportedInTheRuntimeErrorBox)
{
    // Replaces the fixture's key with a name the table has no field for.
    ui::setNamedValue("VARIAVEL", "naoexiste");
    MeterWatch watch;
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    // BUILDINDEX has the signature of an action and can be passed directly.
    ui::PMETER(ui::BUILDINDEX);
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    // Only the start of the text is compared; what follows it is left open.
    EXPECT_TRUE(boxes.records()[0].text.startsWith("Não foi possível criar o índice ARQ003.I01."))
        << boxes.records()[0].text.toStdString();
    EXPECT_FALSE(dbf::workspace().table("ARQ")->hasOrder());
}

} // namespace
