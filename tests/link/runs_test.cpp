/*
 * Runs ACERTAPAINEIS and LIMPARPAINEIS over ticked panels and checks the bytes sent together with
 * the steps shown to the operator. For each panel a run sends a command frame (date and time, or
 * clear) and then a frame with the panel's lines. Status texts, button changes and pauses all land
 * in one event list, so their order relative to each other is checked too. Data files and
 * configuration must be prepared before openDialogTables takes the context, and the run comes
 * after that. The plain RunCommands tests check the command texts without any link.
 */
#include "link/pause.h"
#include "link/runs.h"
#include "link/send_context.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "store/data_files.h"
#include "tests/net/tcp_listener.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/pty.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testgui::BoxAnswerer;

// Records what a run shows its dialog, with the pauses in between, as one
// sequence of events.
class RecordingProgress : public lnk::RunProgress {
public:
    // The text is put between quotes so that its trailing blanks count in the comparison: 'Ok
    // ' and 'Ok        ' are different events.
    void showStatus(int panel, const std::string& text) override
    {
        std::string event = "status " + std::to_string(panel) + " '" + text + "'";
        if (boxes != nullptr)
            event += " after " + std::to_string(boxes->records().size()) + " boxes";
        events.push_back(event);
    }
    void setButton(int button, bool enabled) override
    {
        events.push_back("button " + std::to_string(button) + (enabled ? " on" : " off"));
    }

    // Shared with the pause observer, which appends "pause" here from within the run. A test that
    // runs several cases must clear it before each.
    std::vector<std::string> events;
    // When set, each status tells how many boxes had been shown before it.
    const BoxAnswerer* boxes = nullptr;
};

using storetest::addLines;

// A data directory made by VERARQ in a temporary working directory, with
// ENV and CFG open and the send context taken, as a run's dialog leaves them.
class Runs : public ::testing::Test {
protected:
    // The data file names are relative, so the working directory has to change before VERARQ makes
    // the files; otherwise they would land wherever the tests were started.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lumora_runs_XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // buffer, and the path is taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
        ASSERT_TRUE(store::VERARQ().ok());

        lnk::setPauseLengthForTests(std::chrono::milliseconds(1));
        // The observer captures this fixture, so TearDown has to remove it before the object goes
        // away.
        lnk::setPauseObserverForTests([this] { m_progress.events.push_back("pause"); });
    }

    // The order matters: tables are closed before their files are removed, and the process leaves
    // the directory before it is deleted. The error_code form of remove_all keeps a failed cleanup
    // from throwing.
    void TearDown() override
    {
        lnk::setPauseObserverForTests({});
        lnk::setPauseLengthForTests(lnk::kPauseLength);
        (void)dbf::workspace().closeAll();
        fs::current_path(m_oldDir);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Changes configuration record 1 before the dialog opens.
    template <typename Edit>
    static void editConfiguration(Edit edit)
    {
        dbf::Workspace& ws = dbf::workspace();
        ASSERT_TRUE(ws.open("CFG", store::D00CFG).ok());
        dbf::Table* cfg = ws.table("CFG");
        ASSERT_TRUE(cfg->goTop().ok());
        edit(*cfg);
        ASSERT_TRUE(cfg->commit().ok());
        ASSERT_TRUE(ws.close("CFG").ok());
    }

    // The nPortaIP field holds ports 0 to 99, and a test may not listen below
    // 1024 without privileges: the TCP tests widen the field, which the
    // transmission reads by its number whatever its width.
    static void useTcp(int port, const std::string& endCode = "F")
    {
        // Replaces the table VERARQ made, so CFG must be closed and no context taken yet. The new
        // table is empty, which makes the appended record number 1, the one the context is read
        // from.
        fs::remove(store::D00CFG);
        std::vector<dbf::FieldDef> fields = store::kCfgFields;
        // Works on a copy of the field list, so the shared definition keeps its width. Five digits
        // hold any TCP port, up to 65535.
        for (dbf::FieldDef& f : fields)
            if (f.name == "nPortaIP")
                f.width = 5;
        ASSERT_TRUE(dbf::createTable(store::D00CFG, fields).ok());
        dbf::Workspace& ws = dbf::workspace();
        ASSERT_TRUE(ws.open("CFG", store::D00CFG).ok());
        dbf::Table* cfg = ws.table("CFG");
        ASSERT_TRUE(cfg->append().ok());
        ASSERT_TRUE(cfg->putText("portacom", "1").ok());
        ASSERT_TRUE(cfg->putNumber("tambytes", 12).ok());
        ASSERT_TRUE(cfg->putText("finalcod", endCode).ok());
        ASSERT_TRUE(cfg->putText("velocidR", "R").ok());
        ASSERT_TRUE(cfg->putText("velocidM", "M").ok());
        ASSERT_TRUE(cfg->putText("velocidL", "L").ok());
        ASSERT_TRUE(cfg->putText("endTCPIP", "127.0.0.1").ok());
        ASSERT_TRUE(cfg->putNumber("nPortaIP", port).ok());
        // False selects TCP, although the serial port field is filled in as well.
        ASSERT_TRUE(cfg->putLogical("vaicomm", false).ok());
        ASSERT_TRUE(cfg->commit().ok());
        ASSERT_TRUE(ws.close("CFG").ok());
    }

    // What the dialog does when it opens.
    lnk::SendContext openDialogTables()
    {
        store::Result opened;
        lnk::SendContext context = lnk::openSendContext(&opened);
        // EXPECT and not ASSERT, because an ASSERT macro cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(opened.ok());
        return context;
    }

    // Panels count from 1 and the array from 0: panel 6 sets element 5. The order of the arguments
    // is lost, so {6, 2} and {2, 6} are the same selection.
    static lnk::TickedPanels panels(std::initializer_list<int> ticked)
    {
        lnk::TickedPanels result{};
        for (int p : ticked)
            result[p - 1] = true;
        return result;
    }

    // The five events of one panel over the serial port: a status and a pause before the command,
    // a status and a pause before the lines, then the closing status. A successful TCP send adds
    // pauses that the caller must insert.
    static std::vector<std::string> panelSteps(int panel, const char* sending, const char* loading,
                                               const char* done)
    {
        const std::string n = std::to_string(panel);
        return {"status " + n + " '" + sending + "'", "pause", "status " + n + " '" + loading + "'",
                "pause", "status " + n + " '" + done + "'"};
    }

    fs::path m_dir;
    fs::path m_oldDir;
    RecordingProgress m_progress;
};

const dbf::Date kChristmas2007{2007, 12, 25}; // a Tuesday

TEST(RunCommands, DateTimeCommandsAndWeekdays)
{
    struct Case {
        std::string_view name;
        dbf::Date date;
        std::string time;
        int panel;
        std::string command;
    };
    // The command holds hours and minutes, the weekday digit and a two-digit year: 25 December
    // 2007 at 14:30:59 gives 14:30/3/25/12/07. An empty date leaves the weekday out, hence the two
    // slashes in a row, and fills the date with zeros. The time is cut to its first five
    // characters without being checked, so a blank time keeps its blanks.
    const Case cases[] = {
        {"Tuesday, seconds dropped", kChristmas2007, "14:30:59", 1, "[L1][A14:30/3/25/12/07][F]"},
        {"Sunday, leading zeros", {2004, 9, 5}, "08:05:00", 6, "[L6][A08:05/1/05/09/04][F]"},
        {"empty date", {}, "14:30:00", 3, "[L3][A14:30//00/00/00][F]"},
        {"year 2000", {2000, 1, 1}, "00:00:00", 8, "[L8][A00:00/7/01/01/00][F]"},
        {"Friday 31/12/1999", {1999, 12, 31}, "23:59:00", 2, "[L2][A23:59/6/31/12/99][F]"},
        {"time text sent as it stands", {2004, 9, 11}, "  :  :  ", 4, "[L4][A  :  /7/11/09/04][F]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lnk::dateTimeCommand(c.panel, lnk::dateTimeText(c.date, c.time)), c.command);
    }
    EXPECT_EQ(lnk::clearCommand(4), "[L4][Z][F]");
}

TEST(RunCommands, WeekdayDigitsCountFromSunday)
{
    // 5 to 11 September 2004 run from Sunday to Saturday.
    for (int day = 5; day <= 11; ++day) {
        SCOPED_TRACE(day);
        // The 5th is a Sunday and must give 1, the 11th a Saturday and must give 7, hence day
        // minus 4.
        EXPECT_EQ(lnk::PSEMANUM({2004, 9, day}), std::to_string(day - 4));
    }
    // An empty date has no weekday, so the result is empty text and not "0".
    EXPECT_EQ(lnk::PSEMANUM({}), "");
}

TEST_F(Runs, ClockRunHandlesTickedPanelsInOrderOverTheSerialPort)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    // The lines are added before the dialog's tables are opened, as the run opens each panel's
    // table itself.
    addLines(2, {{1, "Fixa", "R", 3, "OLA"}});
    addLines(6, {{1, "Data", " ", 5, ""}});
    addLines(4, {{1, "Fixa", "R", 3, "NADA"}}); // not ticked: nothing of it goes out
    const lnk::SendContext context = openDialogTables();
    BoxAnswerer boxes; // the run asks for no box

    EXPECT_TRUE(
        lnk::ACERTAPAINEIS(kChristmas2007, "14:30:59", panels({6, 2}), context, m_progress));

    // Panel 2 comes before panel 6 although 6 was ticked first. Each panel has two complete
    // frames, each with its own address and end command.
    const std::string expected = "[L2][A14:30/3/25/12/07][F]"
                                 "[L2][MROLA         ][P3][F]"
                                 "[L6][A14:30/3/25/12/07][F]"
                                 "[L6][D][P5][F]";
    // Asks for one byte more than expected, so a surplus byte would make the texts differ; when
    // all is well the read ends by its time limit.
    EXPECT_EQ(pty.read(expected.size() + 1, std::chrono::milliseconds(300)), expected);

    // Both buttons go off before the first panel, and only button 2 comes back on. The clear run
    // switches the same two off in the opposite order.
    std::vector<std::string> steps{"button 2 off", "button 1 off"};
    for (int panel : {2, 6})
        for (std::string& s : panelSteps(panel, "Atualizando", "Carregando ", "Ok         "))
            steps.push_back(s);
    steps.push_back("button 2 on");
    EXPECT_EQ(m_progress.events, steps);
    // The run closes the line table it opened but leaves CFG and ENV, which were opened for the
    // dialog and not by the run.
    EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
    EXPECT_TRUE(dbf::workspace().isOpen("CFG"));
    EXPECT_TRUE(dbf::workspace().isOpen("ENV"));
}

TEST_F(Runs, ClearRunOverTcpEndsLineFramesWithTheConfiguredCode)
{
    net_test::Listener listener;
    useTcp(listener.port(), "X");
    addLines(2, {{1, "Limpar", " ", 0, ""}});
    const lnk::SendContext context = openDialogTables();
    BoxAnswerer boxes;

    EXPECT_TRUE(lnk::LIMPARPAINEIS(panels({6, 2}), context, m_progress));

    // One connection per transmission, in order; the commands keep "[F]".
    const std::vector<std::string> expected{"[L2][Z][F]", "[L2][L][X]", "[L6][Z][F]", "[L6][X]"};
    for (const std::string& text : expected) {
        net_test::Fd peer = listener.accept(2000);
        ASSERT_GE(peer.get(), 0) << "no connection for " << text;
        EXPECT_EQ(net_test::readAll(peer.get()), text);
    }

    std::vector<std::string> steps{"button 1 off", "button 2 off"};
    for (int panel : {2, 6}) {
        // Each successful TCP transmission makes its own pause after the send.
        std::vector<std::string> s = panelSteps(panel, "Zerando", "Carregando", "Ok        ");
        // After this insert the list is status, pause, pause, status, pause, status; the next one
        // puts a pause before the closing status, giving seven events. The second position is
        // taken from end() afresh, since an insert invalidates earlier iterators.
        s.insert(s.begin() + 1, "pause");
        s.insert(s.end() - 1, "pause");
        steps.insert(steps.end(), s.begin(), s.end());
    }
    steps.push_back("button 2 on");
    EXPECT_EQ(m_progress.events, steps);
}

TEST_F(Runs, FailedLinkStillEndsWithOk)
{
    struct Case {
        std::string_view name;
        bool tcp;
        const char* box;
    };
    // Both links fail on each of the two sends of a panel, so one ticked panel means two boxes.
    // The run still returns true.
    const Case cases[] = {
        {"serial port that does not open", false, "Erro na abertura da porta COM1"},
        {"TCP connection refused", true, "Erro na Conexão !!!  "},
    };
    // The path lies in the fixture's own directory, where no such file is made, so opening the
    // port must fail.
    testsupport::ScopedEnv port("LUMORA_COM1", (m_dir / "no-such-device").string());
    net_test::RefusingPort refusing;
    for (const Case& c : cases) {
        // The tables of the previous case have to be closed before useTcp can replace the
        // configuration file.
        SCOPED_TRACE(c.name);
        (void)dbf::workspace().closeAll();
        if (c.tcp)
            useTcp(refusing.port());
        const lnk::SendContext context = openDialogTables();
        BoxAnswerer boxes;
        boxes.answer({QMessageBox::Ok, QMessageBox::Ok}); // the command's box, then the lines'
        m_progress.events.clear();
        // Lets every status carry the number of boxes shown so far, which ties each box to its
        // step: 0 before the command, 1 after it and 2 after the lines.
        m_progress.boxes = &boxes;

        EXPECT_TRUE(
            lnk::ACERTAPAINEIS(kChristmas2007, "14:30:00", panels({3}), context, m_progress));

        // The answerer ends with this pass of the loop while the recorder lives on in the fixture,
        // so the pointer must not be kept.
        m_progress.boxes = nullptr;
        ASSERT_EQ(boxes.records().size(), 2u);
        for (const testgui::BoxRecord& box : boxes.records())
            EXPECT_EQ(box.text.toStdString(), c.box);
        // Each box comes at its own step, and the run goes on after it.
        EXPECT_EQ(m_progress.events,
                  (std::vector<std::string>{
                      "button 2 off", "button 1 off", "status 3 'Atualizando' after 0 boxes",
                      "pause", "status 3 'Carregando ' after 1 boxes", "pause",
                      "status 3 'Ok         ' after 2 boxes", "button 2 on"}));
    }
}

TEST_F(Runs, NoPanelTickedSendsNothingAndMakesNoPause)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    const lnk::SendContext context = openDialogTables();
    BoxAnswerer boxes;

    EXPECT_TRUE(lnk::LIMPARPAINEIS(panels({}), context, m_progress));

    // An empty selection still switches the buttons off and on again, but no panel is addressed,
    // so not one byte may arrive.
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(100)), "");
    EXPECT_EQ(m_progress.events,
              (std::vector<std::string>{"button 1 off", "button 2 off", "button 2 on"}));
}

TEST_F(Runs, LineTableThatCannotBeOpenedIsNamedAndSkipped)
{
    struct Case {
        std::string_view name;
        bool remove; // else another work area holds the table
    };
    // Added once for both cases, so panel 5's line has to survive the VERARQ call at the end of
    // the first pass.
    addLines(5, {{1, "Fixa", " ", 1, "CINCO"}});
    for (const Case c : {Case{"missing", true}, Case{"held", false}}) {
        SCOPED_TRACE(c.name);
        testsupport::PseudoTerminal pty;
        ASSERT_TRUE(pty.ok()) << pty.error();
        testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
        // A second workspace in the same process plays the other holder: while it has the table
        // open, the run cannot open it.
        dbf::Workspace other;
        if (c.remove)
            fs::remove(store::panelFiles(2).table);
        else
            ASSERT_TRUE(other.open("HELD", store::panelFiles(2).table).ok());
        const lnk::SendContext context = openDialogTables();
        BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        m_progress.events.clear();

        EXPECT_TRUE(lnk::LIMPARPAINEIS(panels({2, 5}), context, m_progress));

        ASSERT_EQ(boxes.records().size(), 1u);
        EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
        EXPECT_NE(boxes.records()[0].text.indexOf("Painel 2"), -1);
        // Panel 2 gets its command but no lines; panel 5 goes on as usual.
        EXPECT_EQ(pty.read(100, std::chrono::milliseconds(300)),
                  "[L2][Z][F][L5][Z][F][L5][MCINCO       ][P1][F]");
        EXPECT_EQ(m_progress.events.back(), "button 2 on");
        EXPECT_FALSE(dbf::workspace().isOpen("ARQ"));
        (void)dbf::workspace().closeAll();
        (void)other.closeAll();
        ASSERT_TRUE(store::VERARQ().ok());
    }
}

} // namespace

namespace {

TEST_F(Runs, DamagedIndexIsBuiltAgainAndEveryLineSent)
{
    // Stored with posicao 2 first, so record order and index order differ. Only a working index
    // sends "UM" before "DOIS"; reading the table in record order would send the right lines in
    // the wrong order.
    addLines(3, {{2, "Fixa", " ", 1, "DOIS"}, {1, "Fixa", " ", 1, "UM"}});
    // A disk fault garbles the order's only page: its table is sound.
    std::vector<char> bytes;
    {
        std::ifstream in(store::panelFiles(3).index, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Guards the two writes below, which would otherwise run past the end of a shorter file.
    ASSERT_GT(bytes.size(), 0xA00u + 4);
    bytes[0xA00 + 2] = '\x7F';
    bytes[0xA00 + 3] = '\x7F';
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the run opens the index.
    std::ofstream(store::panelFiles(3).index, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    const lnk::SendContext context = openDialogTables();
    BoxAnswerer boxes;

    EXPECT_TRUE(lnk::LIMPARPAINEIS(panels({3}), context, m_progress));

    // The repair happens without telling the operator: no box, and the frames are those of a sound
    // index.
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_EQ(pty.read(100, std::chrono::milliseconds(300)),
              "[L3][Z][F][L3][MUM          ][P1][MDOIS        ][P1][F]");
}

} // namespace
