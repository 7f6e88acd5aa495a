/*
 * Drives the panel set-up dialog as an operator would and checks what ends up in record 1 of the
 * configuration file. Some helpers read or patch the raw bytes of the closed file, seed writes
 * through the table engine, and others click and type in the open dialog. A typical test prepares
 * the record, opens the dialog with run(), ends it with a button, and reads the file afterwards.
 * Comparing stored bytes shows padding, upper case and flags exactly as the next reader will find
 * them.
 */
#include "tests/ui/lmr_fixture.h"
#include "tests/ui/screen_fixture.h"

#include "link/frame.h"
#include "link/pause.h"
#include "link/send_context.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/check_box.h"
#include "platform/kit/dialog.h"
#include "platform/kit/get.h"
#include "platform/kit/push_button.h"
#include "store/data_files.h"
#include "tests/kit/dialog_helpers.h"
#include "tests/net/tcp_listener.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/ui/get_fixture.h"
#include "ui/configurapainel.h"
#include "ui/fonts.h"
#include "ui/voget.h"

#include <QDate>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using screentest::child;
using screentest::openFromMenu;
using screentest::runScreen;
using storetest::readFile;
using storetest::writeFile;

const QString kDialog = QStringLiteral("configurapainel_dialog");

// Where each field stands in the record bytes (after the deletion flag).
struct FieldPlace {
    std::string_view name;
    std::size_t offset;
    std::size_t width;
};
// Each offset is the one before plus its width: the address starts at 15 and takes 15 bytes, so
// the TCP port starts at 30. The last flag stands at 33, which makes a record of 34 bytes. Tests
// that cut the record at 15 or 32 depend on this layout, and the names must match in upper and
// lower case.
constexpr FieldPlace kPlaces[] = {
    {"BytesPnl", 1, 5},  {"portacom", 6, 1},   {"qtdlinha", 7, 1},  {"tambytes", 8, 2},
    {"finalcod", 10, 1}, {"velocidR", 11, 1},  {"velocidM", 12, 1}, {"velocidL", 13, 1},
    {"pausacod", 14, 1}, {"endTCPIP", 15, 15}, {"nPortaIP", 30, 2}, {"vaicomm", 32, 1},
    {"vaiTCPIP", 33, 1},
};

// Reads a 16-bit number stored low byte first: C1 01 gives 193 + 256 = 449. Without the casts a
// byte above 7F would turn negative where char is signed and spoil the sum. The caller sees to it
// that both bytes exist.
std::size_t le16(const std::string& bytes, std::size_t at)
{
    return std::size_t(static_cast<unsigned char>(bytes[at])) |
           std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Record 1 of the configuration file, read from the disk.
std::string recordBytes()
{
    const std::string file = readFile(store::D00CFG);
    // The header keeps the start of the records in bytes 8 and 9 and the record length in bytes 10
    // and 11, so a shorter file has neither.
    if (file.size() < 12)
        return {};
    return file.substr(le16(file, 8), le16(file, 10));
}

std::string fieldBytes(std::string_view name)
{
    const std::string record = recordBytes();
    for (const FieldPlace& place : kPlaces) {
        if (place.name == name)
            return record.substr(place.offset, place.width);
    }
    // An ASSERT cannot be used in a function that returns a value, so the failure is added and an
    // empty string returned.
    ADD_FAILURE() << "no field " << name;
    return {};
}

// Puts a field's bytes straight into record 1 of the closed configuration
// file.
void patchFile(std::string_view name, const std::string& bytes)
{
    std::string file = readFile(store::D00CFG);
    const std::size_t record = le16(file, 8);
    for (const FieldPlace& place : kPlaces) {
        if (place.name == name) {
            // Bytes of another length would shift every field behind this one. The return comes
            // before the write, so the file stays untouched.
            ASSERT_EQ(bytes.size(), place.width) << name;
            file.replace(record + place.offset, place.width, bytes);
        }
    }
    writeFile(store::D00CFG, file);
}

// Sets fields of record 1 through the table engine and closes the table.
struct Seed {
    // Only the member that fits the field's type is read, so a value must stand in its own place:
    // a flag is written as {"vaicomm", {}, 0, true}, a number as {"nPortaIP", {}, 77}.
    std::string_view field;
    std::string text;
    double number = 0;
    bool logical = false;
};
void seed(std::initializer_list<Seed> values)
{
    // A workspace of its own, apart from the program's. It must be closed before the dialog opens,
    // because a table held by another workspace is refused as in use.
    dbf::Workspace ws;
    ASSERT_TRUE(ws.open("CFG", store::D00CFG).ok());
    dbf::Table& cfg = *ws.table("CFG");
    ASSERT_TRUE(cfg.goTo(1).ok());
    for (const Seed& s : values) {
        const dbf::FieldDef& def = cfg.fields()[std::size_t(cfg.fieldIndex(s.field))];
        if (def.type == dbf::FieldType::Character)
            ASSERT_TRUE(cfg.putText(s.field, s.text).ok());
        else if (def.type == dbf::FieldType::Numeric)
            ASSERT_TRUE(cfg.putNumber(s.field, s.number).ok());
        else
            ASSERT_TRUE(cfg.putLogical(s.field, s.logical).ok());
    }
    ASSERT_TRUE(ws.close("CFG").ok());
}

// The 13 fields of record 1 as a second running process reads them through
// the table engine, "|" between them; what went wrong otherwise.
std::string readByAnotherProcess()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    // The child opens the table and sends the text through the pipe; the parent collects it and
    // then looks at how the child ended.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A process of its own with no tables open: only the engine runs here.
        std::string out;
        {
            // The inner block destroys the workspace before the child leaves, because _exit runs
            // no destructors. It also keeps the parent's exit handlers from running a second time
            // in the child.
            dbf::Workspace ws;
            const dbf::Status opened = ws.open("CFG", store::D00CFG);
            if (!opened.ok()) {
                out = "open failed: " + opened.message();
            } else {
                dbf::Table& cfg = *ws.table("CFG");
                (void)cfg.goTo(1);
                for (const dbf::FieldDef& f : cfg.fields()) {
                    if (!out.empty())
                        out += "|";
                    // Numbers are cut to whole ones, so 6000 prints without decimals.
                    if (f.type == dbf::FieldType::Numeric)
                        out += std::to_string(long(cfg.number(f.name)));
                    else if (f.type == dbf::FieldType::Logical)
                        out += cfg.logical(f.name) ? "true" : "false";
                    else
                        out += cfg.text(f.name);
                }
            }
        }
        // The exit code tells the parent whether the whole text went out, so a partial text is not
        // taken for a full answer.
        const ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent had to close its own write end first: read returns 0 only when no process holds
    // that end open, and the loop would otherwise never finish.
    std::string got;
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, std::size_t(n));
    ::close(fds[0]);
    // Waiting comes after reading, so a child with much to write cannot block on a full pipe while
    // the parent waits for it. A child ended by a signal counts as failed too.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the reader failed";
    return got;
}

class ConfiguraPainelTest : public lmrtest::DialogOwner {
protected:
    // The program is started for every test, after the base set-up; the tests then find the data
    // files in place and can seed or patch them.
    void SetUp() override
    {
        lmrtest::DialogOwner::SetUp();
        startProgram();
    }

    // Opens the set-up dialog through its routine and drives it.
    bool run(const std::function<void(kit::TDialog&)>& whileOpen)
    {
        // The result tells whether the dialog came up: the test with unusable tables expects
        // false, the others true.
        return runScreen(ui::CONFIGURAPAINEL, kDialog, whileOpen);
    }
};

ui::VoTget* field(kit::TDialog& d, const char* name)
{
    return child<ui::VoTget>(d, name);
}

kit::TCheckBox* box(kit::TDialog& d, const char* name)
{
    return child<kit::TCheckBox>(d, name);
}

void clickOn(kit::TDialog& d, const char* name)
{
    // Looks the control up as a plain widget, so the same helper serves check boxes and buttons.
    QWidget* w = child<QWidget>(d, name);
    ASSERT_NE(w, nullptr);
    kittest::click(w);
}

// Clicks a field at its left edge, so that it takes the focus with the
// cursor on its first place, then types into it.
void typeInto(kit::TDialog& d, const char* name, const char* utf8)
{
    ui::VoTget* f = field(d, name);
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(2, f->height() / 2));
    // A disabled field does not take the focus, so this also catches a transport field whose box
    // was not ticked first. Typing without the focus would prove nothing.
    ASSERT_EQ(d.focusedControl(), f) << name;
    gettest::typeText(f, utf8);
}

// The enabled state of the three transport fields: port digit, IP address, TCP port.
struct Transport {
    // The order matters, as the values below are written by position: serial box, TCP box, port
    // digit, address, TCP port.
    bool serialTicked;
    bool tcpTicked;
    bool portDigit;
    bool address;
    bool tcpPort;
    friend bool operator==(const Transport&, const Transport&) = default;
};

// Lets a failed comparison print the five states in words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Transport& t)
{
    return os << "serial box " << t.serialTicked << ", TCP box " << t.tcpTicked
              << ", enabled: port digit " << t.portDigit << ", address " << t.address
              << ", TCP port " << t.tcpPort;
}

Transport transport(kit::TDialog& d)
{
    return {box(d, "vaicomm_check")->isChecked(), box(d, "vaitcpip_check")->isChecked(),
            field(d, "portacom_get")->isEnabled(), field(d, "endtcpip_get")->isEnabled(),
            field(d, "nportaip_get")->isEnabled()};
}

// With the serial box ticked only the port digit is enabled; with the TCP box ticked, the address
// and the TCP port are.
constexpr Transport kSerial{true, false, true, false, false};
constexpr Transport kTcp{false, true, false, true, true};

// Expects the values of an untouched record: numbers are right-aligned in their places, so 6000
// shows as " 6000" in five.
TEST_F(ConfiguraPainelTest, DefaultRecordOpensOnTheSerialPortWithItsValues)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("  SetUp do Painel"));
        EXPECT_EQ(transport(d), kSerial);
        EXPECT_EQ(box(d, "vaicomm_check")->text(), QStringLiteral("  Comunicação Serial"));
        EXPECT_EQ(box(d, "vaitcpip_check")->text(), QStringLiteral("  Comunicação TCP-IP"));
        for (const char* name : {"bytespnl_get", "qtdlinha_get", "tambytes_get", "finalcod_get",
                                 "velocidr_get", "velocidm_get", "velocidl_get", "pausacod_get"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(field(d, name)->isEnabled());
        }
        EXPECT_EQ(field(d, "bytespnl_get")->text(), QStringLiteral(" 6000"));
        EXPECT_EQ(field(d, "tambytes_get")->text(), QStringLiteral("12"));
        EXPECT_EQ(field(d, "finalcod_get")->text(), QStringLiteral("F"));
        EXPECT_EQ(field(d, "portacom_get")->text(), QStringLiteral("1"));
        // Maroon in bold while without the focus.
        EXPECT_EQ(field(d, "pausacod_get")->nClrText(), kit::COLORREF(128));
        EXPECT_EQ(field(d, "pausacod_get")->font().bold(), true);
        EXPECT_FALSE(box(d, "vaicomm_check")->font().bold());
        EXPECT_FALSE(child<kit::TPushButton>(d, "confirmar_button")->isDefault());

        // Tab order is the order of creation, the disabled fields left out.
        std::vector<std::string> order;
        // The name is read before each Tab, so the first entry is the field that has the focus on
        // opening. There are 13 stops because the address and the TCP port are disabled in serial
        // mode; in TCP mode the list would differ.
        for (int i = 0; i < 13; ++i) {
            order.push_back(d.focusedControl()->widget()->objectName().toStdString());
            kittest::key(d, Qt::Key_Tab);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"bytespnl_get", "qtdlinha_get", "tambytes_get",
                                                   "finalcod_get", "velocidr_get", "velocidm_get",
                                                   "velocidl_get", "pausacod_get", "vaicomm_check",
                                                   "portacom_get", "vaitcpip_check",
                                                   "confirmar_button", "sair_button"}));
    }));
    // The table is open only as long as the dialog, so other readers can use the file afterwards.
    EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
}

// The two boxes behave like radio buttons: ticking one clears the other, and a ticked box cannot
// be cleared by mouse or keyboard. The enabled fields must follow at each step.
TEST_F(ConfiguraPainelTest, CheckBoxesActAsAPair)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        clickOn(d, "vaitcpip_check");
        EXPECT_EQ(transport(d), kTcp);
        clickOn(d, "vaitcpip_check");
        EXPECT_EQ(transport(d), kTcp) << "a click on the ticked box changes nothing";
        kittest::key(d, Qt::Key_Space);
        EXPECT_EQ(transport(d), kTcp) << "nor does the space bar on it";
        clickOn(d, "vaicomm_check");
        EXPECT_EQ(transport(d), kSerial);
        // In serial mode the port digit is the only stop between the two boxes, so two Tabs lead
        // from one to the other.
        kittest::key(d, Qt::Key_Tab); // to the port digit
        kittest::key(d, Qt::Key_Tab); // to the TCP box
        ASSERT_EQ(d.focusedControl(), box(d, "vaitcpip_check"));
        kittest::key(d, Qt::Key_Space);
        EXPECT_EQ(transport(d), kTcp);
        EXPECT_TRUE(d.isVisible());
    }));
}

// A record with both flags alike cannot be made by clicking, so it is seeded. The dialog neither
// corrects it on opening nor on saving: each field simply follows its own flag.
TEST_F(ConfiguraPainelTest, BothFlagsEqualOpenAsStoredAndAreWrittenBackWithoutAClick)
{
    struct Case {
        std::string_view name;
        bool flags;
        std::string stored;
    };
    const Case cases[] = {{"both true", true, "TT"}, {"both false", false, "FF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed({{"vaicomm", {}, 0, c.flags}, {"vaiTCPIP", {}, 0, c.flags}});
        ASSERT_TRUE(run([&](kit::TDialog& d) {
            EXPECT_EQ(transport(d), (Transport{c.flags, c.flags, c.flags, c.flags, c.flags}));
            clickOn(d, "confirmar_button");
        }));
        EXPECT_EQ(recordBytes().substr(32), c.stored);
    }
}

TEST_F(ConfiguraPainelTest, ConfirmarWithoutAChangeWritesAndCommitsAll13Fields)
{
    // Bytes the engine reads but never writes: only a write of every field
    // and a commit make them regular. The header's date of last update is
    // set to 1 January 1999.
    patchFile("BytesPnl", "06000");
    // These stored forms come back in the engine's own: "7 " as " 7", "Y" as "T" and "n" as "F",
    // just as "06000" becomes " 6000".
    patchFile("nPortaIP", "7 ");
    patchFile("vaicomm", "Y");
    patchFile("vaiTCPIP", "n");
    std::string file = readFile(store::D00CFG);
    // Bytes 1 to 3 of the header hold the year less 1900, the month and the day.
    file.replace(1, 3, std::string{char(99), char(1), char(1)});
    writeFile(store::D00CFG, file);

    // The day is taken before and after the save, so a run that passes midnight still finds the
    // stamp equal to one of them.
    const QDate before = QDate::currentDate();
    ASSERT_TRUE(run([](kit::TDialog& d) { clickOn(d, "confirmar_button"); }));
    const QDate after = QDate::currentDate();

    // Deletion flag, BytesPnl, portacom, qtdlinha, tambytes, the five letters,
    // endTCPIP, nPortaIP, vaicomm, vaiTCPIP.
    EXPECT_EQ(recordBytes(), "  60001812FRMLP" + std::string(15, ' ') + " 7TF");
    file = readFile(store::D00CFG);
    const QDate stamped(1900 + static_cast<unsigned char>(file[1]), file[2], file[3]);
    EXPECT_TRUE(stamped == before || stamped == after) << stamped.toString().toStdString();
    // A second process shares no open table with the dialog, so it sees only what really reached
    // the file.
    EXPECT_EQ(readByAnotherProcess(), "6000|1|8|12|F|R|M|L|P|               |7|true|false");
    EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
}

TEST_F(ConfiguraPainelTest, SairAndTheCloseBoxAfterEditsLeaveEveryFileAsItWas)
{
    enum class End { Sair, CloseBox, EscOnACheckBox };
    struct Case {
        std::string_view name;
        End end;
    };
    const Case cases[] = {{"Sair", End::Sair},
                          {"close box", End::CloseBox},
                          {"Esc on a check box", End::EscOnACheckBox}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case and compared after the dialog has gone, so a write to any file
        // of the directory shows up, not only one to the configuration.
        const auto files = storetest::snapshot("ARQUIVOS");
        bool ended = false;
        ASSERT_TRUE(run([&](kit::TDialog& d) {
            gettest::typeText(field(d, "bytespnl_get"), "123");
            typeInto(d, "finalcod_get", "x");
            // Ticking the TCP box comes before the next two lines, as it enables the fields they
            // type into.
            clickOn(d, "vaitcpip_check");
            typeInto(d, "endtcpip_get", "10.1.1.1");
            typeInto(d, "nportaip_get", "42");
            switch (c.end) {
            case End::Sair: clickOn(d, "sair_button"); break;
            case End::CloseBox: d.windowHandle()->close(); break;
            case End::EscOnACheckBox:
                // Puts the focus on a check box first, since this case is about Esc pressed there
                // and not in a text field.
                clickOn(d, "vaicomm_check");
                kittest::key(d, Qt::Key_Escape);
                break;
            }
            // Lets a close that is still queued take place before the visibility is read.
            QCoreApplication::processEvents();
            ended = !d.isVisible();
        }));
        EXPECT_TRUE(ended);
        EXPECT_EQ(storetest::snapshot("ARQUIVOS"), files);
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
    }
}

// No Tab comes between typing and the click, so the value has to be taken over when the button is
// used. "750" replaces the old number and is stored right-aligned in five places as "  750".
TEST_F(ConfiguraPainelTest, ValueTypedInTheFocusedFieldIsSavedByConfirmar)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        ASSERT_EQ(d.focusedControl(), field(d, "bytespnl_get")) << "the first field has the focus";
        gettest::typeText(field(d, "bytespnl_get"), "750");
        clickOn(d, "confirmar_button");
    }));
    EXPECT_EQ(fieldBytes("BytesPnl"), "  750");

    // The second run opens the saved record again and changes something else; the number must
    // survive being loaded and written back.
    ASSERT_TRUE(run([](kit::TDialog& d) {
        clickOn(d, "vaitcpip_check");
        typeInto(d, "endtcpip_get", "10.0.0.7");
        clickOn(d, "confirmar_button");
    }));
    EXPECT_EQ(fieldBytes("endTCPIP"), "10.0.0.7       ");
    EXPECT_EQ(fieldBytes("BytesPnl"), "  750");
}

// Every case edits one field, saves, and compares the stored bytes. Each starts from the record
// the case before it left, which does no harm because the first key typed replaces the old
// content.
TEST_F(ConfiguraPainelTest, TypedValuesAreStoredAsTheMasksTakeThem)
{
    struct Case {
        std::string_view name;
        const char* get;
        std::string_view field;
        const char* typed;  // UTF-8
        std::string stored; // Windows-1252
    };
    const Case cases[] = {
        {"address: the first key replaces the old one", "endtcpip_get", "endTCPIP", "x",
         "X              "},
        {"address upper-cased, accents too", "endtcpip_get", "endTCPIP", "abc.xyz.\xC3\xA7\xC3\xA9",
         "ABC.XYZ.\xC7\xC9     "},
        {"address with blanks, not validated", "endtcpip_get", "endTCPIP", "1.2..300 zz",
         "1.2..300 ZZ    "},
        {"end code \xC3\xA9", "finalcod_get", "finalcod", "\xC3\xA9", "\xC9"},
        {"fast \xC3\xA3", "velocidr_get", "velocidR", "\xC3\xA3", "\xC3"},
        {"medium \xC3\xA7", "velocidm_get", "velocidM", "\xC3\xA7", "\xC7"},
        {"slow a", "velocidl_get", "velocidL", "a", "A"},
        {"pause \xC3\xBC, which has no capital here", "pausacod_get", "pausacod", "\xC3\xBC",
         "\xFC"},
        {"Bytes Total, five digits", "bytespnl_get", "BytesPnl", "123456", "12345"},
        {"Caracter por linha, two digits", "tambytes_get", "tambytes", "987", "98"},
        {"Quantidade Linhas, one digit", "qtdlinha_get", "qtdlinha", "45", "4"},
        {"port digit", "portacom_get", "portacom", "37", "3"},
        {"TCP port, two digits", "nportaip_get", "nPortaIP", "123", "12"},
        {"no letters in a number", "bytespnl_get", "BytesPnl", "9a8", "   98"},
    };
    // Fills all 15 places of the address, so anything left of the old text after typing "x" would
    // be seen.
    seed({{"endTCPIP", "192.168.000.001"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testgui::BoxAnswerer boxes; // no box may come
        ASSERT_TRUE(run([&](kit::TDialog& d) {
            // The address and the TCP port can be typed into only with the TCP box ticked, the
            // port digit only with the serial one. For the other fields either box would do.
            const bool tcp = c.field == "endTCPIP" || c.field == "nPortaIP";
            clickOn(d, tcp ? "vaitcpip_check" : "vaicomm_check");
            typeInto(d, c.get, c.typed);
            clickOn(d, "confirmar_button");
        }));
        EXPECT_EQ(fieldBytes(c.field), c.stored);
        // Odd input such as "9a8" or an address with blanks is taken or dropped silently, without
        // a message.
        EXPECT_TRUE(boxes.records().empty());
    }
}

// The disabled fields keep their text and are written with the rest, so switching back to TCP
// later finds the old values. The record from 15 on holds the address in 15 places, "77", and the
// flags now swapped to "TF".
TEST_F(ConfiguraPainelTest, SwitchingToSerialKeepsTheAddressAndPortInTheRecord)
{
    seed({{"endTCPIP", "10.20.30.40"},
          {"nPortaIP", {}, 77},
          {"vaicomm", {}, 0, false},
          {"vaiTCPIP", {}, 0, true}});
    ASSERT_TRUE(run([](kit::TDialog& d) {
        EXPECT_EQ(transport(d), kTcp);
        clickOn(d, "vaicomm_check");
        EXPECT_EQ(field(d, "endtcpip_get")->text(), QStringLiteral("10.20.30.40    "));
        clickOn(d, "confirmar_button");
    }));
    EXPECT_EQ(recordBytes().substr(15), "10.20.30.40    77TF");
}

TEST_F(ConfiguraPainelTest, TheSavedTcpChoiceIsWhatTheNextSendUses)
{
    // The port has to lie below 100 because the field takes two digits. Where no such port can be
    // bound, the test is skipped and not failed.
    net_test::LowPortListener listener;
    if (!listener.ok())
        GTEST_SKIP() << "no port from 1 to 99 free on 127.0.0.1 (or binding them is not allowed)";
    // Removes the waiting between sends. The setting is shared by the whole process, so the last
    // line of the test puts the normal length back.
    lnk::setPauseLengthForTests(std::chrono::milliseconds(0));
    const std::string port = std::to_string(listener.port());
    ASSERT_TRUE(run([&](kit::TDialog& d) {
        clickOn(d, "vaitcpip_check");
        typeInto(d, "endtcpip_get", "127.0.0.1");
        typeInto(d, "nportaip_get", port.c_str());
        clickOn(d, "confirmar_button");
    }));

    // What a screen that sends does next: the lines of panel 4 (none) as ARQ,
    // the send context from the record, and the frame.
    ASSERT_TRUE(dbf::workspace().open("ARQ", store::panelFiles(4).table).ok());
    ASSERT_TRUE(dbf::workspace().table("ARQ")->attachIndex(store::panelFiles(4).index).ok());
    store::Result opened;
    // Nothing about the transport is passed by hand: the address and port come from the record the
    // dialog has just saved.
    const lnk::SendContext ctx = lnk::openSendContext(&opened);
    ASSERT_TRUE(opened.ok());
    testgui::BoxAnswerer boxes; // a failure box would fail the test
    EXPECT_TRUE(lnk::MANDAPAINEL("[L4]", ctx, "N"));
    // The listener gets the text that was passed, with "[F]" added behind it.
    EXPECT_EQ(listener.receive(), "[L4][F]");
    EXPECT_TRUE(boxes.records().empty());
    lnk::setPauseLengthForTests(lnk::kPauseLength);
}

TEST_F(ConfiguraPainelTest, ConfigurationTableThatCannotBeUsedGivesAStopBoxAndNoDialog)
{
    struct Case {
        std::string_view name;
        // Damages the freshly made files in one way; the reason is the sentence the stop box must
        // then contain.
        std::function<void()> spoil;
        std::string reason;
    };
    // Declared outside the loop, so the second workspace stays open after spoil returns and still
    // holds the table when the dialog tries to open it.
    std::unique_ptr<dbf::Workspace> otherCopy;
    const Case cases[] = {
        {"missing", [] { std::filesystem::remove(store::D00CFG); },
         "O arquivo não foi encontrado."},
        {"held by another copy",
         [&] {
             otherCopy = std::make_unique<dbf::Workspace>();
             ASSERT_TRUE(otherCopy->open("CFG", store::D00CFG).ok());
         },
         "O arquivo está em uso por outra cópia do sistema."},
        {"no record 1",
         [] {
             // Makes a valid table with the right fields and no records, so opening works and only
             // the search for record 1 fails.
             std::filesystem::remove(store::D00CFG);
             ASSERT_TRUE(dbf::createTable(store::D00CFG, store::kCfgFields).ok());
         },
         "O arquivo não contém o registro de configuração."},
        {"not a table", [] { writeFile(store::D00CFG, std::string(40, 'x')); },
         "O arquivo não é uma tabela do sistema."},
        {"another table's fields",
         [] {
             // The old file is removed first because copy_file reports an error when the target
             // exists. The copy is a proper table, so the refusal must come from its fields, and
             // BytesPnl is the first one missed.
             std::filesystem::remove(store::D00CFG);
             std::filesystem::copy_file(store::D00ENV, store::D00CFG);
         },
         "O arquivo não é uma tabela de configuração: falta o campo BytesPnl."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the whole directory again, so damage from one case cannot reach the next.
        std::filesystem::remove_all("ARQUIVOS");
        ASSERT_TRUE(store::VERARQ().ok());
        c.spoil();
        const auto files = storetest::snapshot("ARQUIVOS");
        testgui::BoxAnswerer boxes;
        // The answer is prepared before the dialog is asked for, since the box appears during that
        // call and waits to be closed.
        boxes.answer(QMessageBox::Ok);
        EXPECT_FALSE(run([](kit::TDialog&) {}));
        // The next line reads the first record, so the count has to be certain.
        ASSERT_EQ(boxes.records().size(), 1u);
        const testgui::BoxRecord& stop = boxes.records()[0];
        EXPECT_EQ(stop.icon, QMessageBox::Critical);
        EXPECT_EQ(stop.title, QStringLiteral(" Atenção "));
        const QString head =
            QStringLiteral("Não foi possível abrir o arquivo ARQUIVOS/ARQCFG.SYS\r\n");
        EXPECT_TRUE(stop.text.startsWith(head)) << stop.text.toStdString();
        EXPECT_TRUE(stop.text.contains(QString::fromStdString(c.reason)))
            << stop.text.toStdString();
        // Refusing the table must not repair, replace or create anything, so even the missing file
        // is still missing.
        EXPECT_EQ(storetest::snapshot("ARQUIVOS"), files);
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        // Lets go of the table before the next case removes and rebuilds the files.
        otherCopy.reset();
    }
}

TEST_F(ConfiguraPainelTest, AFailedSaveIsToldAndTheDialogKeepsTheValues)
{
    // The hook reads this variable at each call, so the fault can be switched off while the dialog
    // is still open.
    bool failWrites = true;
    // Fails writes only. Opening and reading the table go on as usual, so the dialog comes up and
    // the error appears at the save.
    dbf::io::setFaultHook(
        [&](dbf::io::Op op, const std::string&) { return failWrites && op == dbf::io::Op::Write; });
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    bool openAfterFailure = false;
    ASSERT_TRUE(run([&](kit::TDialog& d) {
        gettest::typeText(field(d, "bytespnl_get"), "321");
        clickOn(d, "confirmar_button");
        ASSERT_TRUE(boxes.waitForBoxes(1));
        // Remembered here and checked at the end, since the second click closes the dialog.
        openAfterFailure = d.isVisible();
        failWrites = false;
        // Nothing is typed again, so the "321" found in the file shows that the failed save kept
        // the value in the dialog.
        clickOn(d, "confirmar_button");
    }));
    // The hook is shared by the process and refers to a local variable, so it has to be taken out
    // before the test returns.
    dbf::io::setFaultHook({});
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.records()[0].title, QStringLiteral(" Atenção "));
    EXPECT_TRUE(boxes.records()[0].text.startsWith(
        QStringLiteral("Não foi possível gravar a configuração no arquivo ARQUIVOS/ARQCFG.SYS\r\n"
                       "Erro de leitura ou gravação no disco.")))
        << boxes.records()[0].text.toStdString();
    EXPECT_EQ(fieldBytes("BytesPnl"), "  321");
}

// The other tests call the routine directly; this one shows that the menu item leads to the same
// dialog.
TEST_F(ConfiguraPainelTest, OpenedFromTheMenuItem)
{
    EXPECT_TRUE(openFromMenu(QStringLiteral("Configurar Painel"), kDialog));
}

} // namespace
