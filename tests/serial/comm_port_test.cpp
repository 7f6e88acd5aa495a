// The serial-port driver over real pseudo-terminals: LUMORA_COM1 names the
// test's terminal. Failures no device produces on demand go through
// RecordingApi, the replaceable table of the Windows functions.

#include "link/serial/comm_port.h"
#include "platform/win/codepage.h"
#include "platform/win/error.h"
#include "tests/serial/recording_api.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using serial::commPort;
using serial::ECommError;
using testsupport::ConfigFolder;
using testsupport::decodeLine;
using testsupport::ExclusiveHolder;
using testsupport::LateWriter;
using testsupport::PseudoTerminal;
using testsupport::ScopedEnv;

// The diagnostics as the operator's language writes them, in code page 850.
std::string oem(std::string_view utf8)
{
    // The two steps take the text through Windows-1252 because ansiToOem expects ANSI input: "ã"
    // is one byte, E3, there and becomes C6 in code page 850, the value
    // OpenFailuresCloseTheHandleAndWriteTheirText asserts.
    return win::ansiToOem(win::utf8ToCp1252(utf8));
}
// The leading space here and in the next text is part of what the driver writes. The tests compare
// the whole captured output for equality, so a missing space or an added line end fails them.
const std::string kOpenFailedText = oem(" Porta não pode ser aberta");
const std::string kGetStateText = oem(" Não pude pegar estado da porta");
const std::string kSetStateText = oem("Não pude ajustar os parametros da porta");
const std::string kSetupText = oem("não pude ajustar os buffers da porta");

// The calls of an open in the order the driver makes them, for a port opened
// at the given settings.
std::string openCalls(const std::string& port, const std::string& settings)
{
    // The settings string goes straight after "SetCommState", so it must bring its own
    // parentheses, as in "(9600,8,0,0)" for baud rate, data bits, parity and stop bits. In the
    // first call 3221225472 is 0xC0000000, GENERIC_READ | GENERIC_WRITE, and 3 is OPEN_EXISTING.
    // The queue sizes of SetupComm are fixed and do not follow the buffer size given to INIT_PORT.
    return "CreateFileA(" + port + ",3221225472,0,0,3,0,0) GetCommState SetCommState" + settings +
           " SetupComm(32768,9216) SetCommTimeouts(15,1,250,1,250)";
}

// What INIT_PORT wrote to standard output, and its result.
struct InitResult {
    // False covers both a port that did not open and one that opened but refused a later setting.
    // The output tells them apart in part: a refused setting writes nothing, but neither does a
    // failed SetCommTimeouts.
    bool result;
    std::string output;
};

// The defaults are the panel line, the same values TearDown stores. The parity and stop bit
// arguments are INIT_PORT's own codes, not DCB values: stop bit code 1 ends up as ONESTOPBIT,
// which is 0 in the recorded calls.
InitResult initPort(const std::string& port, long baud = 1200, int dataBits = 8, int parity = 0,
                    int stopBits = 1, long bufferSize = 6000)
{
    // GoogleTest allows one capture of standard output at a time, so this function must not be
    // called while a test holds a capture of its own. GetCapturedStdout below ends the capture
    // again.
    testing::internal::CaptureStdout();
    const bool result = serial::INIT_PORT(port, baud, dataBits, parity, stopBits, bufferSize);
    return {result, testing::internal::GetCapturedStdout()};
}

// Fixture for tests that share the one port object of the process. Each test gets its own
// pseudo-terminal behind COM1 and talks to the real system calls until it calls record(). Tests
// must find the port closed, and TearDown puts both the port and its stored settings back.
class CommPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against a terminal that
        // does not exist.
        ASSERT_TRUE(m_pty.ok()) << m_pty.error();
        ASSERT_FALSE(serial::ISOPEN_PORT()) << "an earlier test left the port open";
    }

    void TearDown() override
    {
        // The recorder goes first. A test may leave a scripted CloseHandle failure behind, and
        // with it UNINT_PORT would leave the port open for the next test.
        m_api.reset();
        serial::UNINT_PORT();
        EXPECT_FALSE(serial::ISOPEN_PORT());
        // The port object outlives the test: the next test starts from the
        // panel line on "COM1" whatever this one stored.
        try {
            serial::TCommPort& port = commPort();
            // Renaming raises ECommError while the port is open, so this has to follow the close.
            // On a closed port the setters store their values without reaching the device.
            port.SetPortName("COM1");
            port.SetBaudRate(1200);
            port.SetByteSize(8);
            port.SetParity(win::NOPARITY);
            port.SetStopBits(win::ONESTOPBIT);
        } catch (const ECommError& e) {
            ADD_FAILURE() << "resetting the port: code " << e.ErrorCode;
        }
    }

    // Routes the driver through m_rec from here on.
    void record() { m_api.emplace(m_rec.api()); }

    // The order of these members matters. m_com1 reads the terminal's name while it is being
    // constructed, so m_pty must come first, and m_api is destroyed before the recorder whose
    // table it was given.
    PseudoTerminal m_pty;
    ScopedEnv m_com1{"LUMORA_COM1", m_pty.slaveName()};
    RecordingApi m_rec;
    // Empty means that the driver uses the system's own functions. While it holds a value, calls
    // go through the table of m_rec, and reset() ends the redirection.
    std::optional<win::ScopedCommApi> m_api;
};

// Runs `check` in a fresh process of this test program, where the port
// object is as start-up constructed it; `check` returns what is wrong.
#define EXPECT_IN_FRESH_PROCESS(check)                                                             \
    do {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
        EXPECT_EXIT(                                                                               \
            {                                                                                      \
                const std::string problems = (check)();                                            \
                std::fputs(problems.c_str(), stderr);                                              \
                std::fflush(stderr);                                                               \
                std::_Exit(problems.empty() ? 0 : 1);                                              \
            },                                                                                     \
            ::testing::ExitedWithCode(0), "");                                                     \
    } while (false)

// Stands in for EXPECT_EQ inside the fresh process, whose exit code depends on the problems text
// alone. Both values share the type T, so callers convert literals to match, as in win::DWORD{28}
// for a DWORD field. A wrong baud rate adds "baud: got 1200, expected 9600". A char is reported as
// its number, so 'N' reads 78.
template <typename T>
void expectEq(std::string& problems, std::string_view what, const T& actual, const T& expected)
{
    if (!(actual == expected)) {
        problems += std::string(what) + ": got ";
        // The choice has to be made at compile time: std::to_string has no overload for
        // std::string, so an ordinary if would not compile for text.
        if constexpr (std::is_same_v<T, std::string>)
            problems += "'" + actual + "', expected '" + expected + "'\n";
        else
            problems += std::to_string(actual) + ", expected " + std::to_string(expected) + "\n";
    }
}

TEST_F(CommPortTest, FirstInitOfARunOpensAtTheConstructedSettingsThenAppliesEach)
{
    // In the "threadsafe" style the child starts the program again and runs this test from its
    // SetUp, so the fixture reached through this is the child's own, with its own terminal. No
    // earlier test has stored settings in the port there.
    EXPECT_IN_FRESH_PROCESS([this] {
        std::string p;
        const serial::TCommPort& port = commPort();
        expectEq(p, "open before the first INIT_PORT", serial::ISOPEN_PORT(), false);
        expectEq(p, "name", port.portName(), std::string("COM1"));
        // 28 is the size in bytes of the Windows DCB structure, which callers of the serial
        // functions must fill in before use.
        expectEq(p, "DCBlength", port.dcb().DCBlength, win::DWORD{28});
        expectEq(p, "baud", port.dcb().BaudRate, win::DWORD{9600});
        // The flags are unsigned, so their sum is 0 exactly when all three are off. The cast gives
        // expectEq the same type on both sides.
        expectEq(p, "flow control",
                 int(port.dcb().fOutxCtsFlow + port.dcb().fOutX + port.dcb().fInX), 0);
        expectEq(p, "handle", port.handle() == nullptr, true);
        expectEq(p, "buffer size", port.bufferSize(), 0);
        expectEq(p, "read interval", port.timeouts().ReadIntervalTimeout, win::DWORD{0});

        // The redirection starts after the checks of the constructed state, so the list below
        // holds just the calls of INIT_PORT.
        record();
        const InitResult r = initPort("COM1", 1200, 8, 0, 1, 6000);
        expectEq(p, "result", r.result, true);
        expectEq(p, "output", r.output, std::string());
        // The open applies the stored 9600 baud first, and INIT_PORT then sets baud rate, parity,
        // data bits and stop bits in turn. The last three calls repeat the same values because a
        // setting is sent even when it changes nothing, which makes five SetCommState calls in
        // all.
        expectEq(p, "calls", m_rec.joined(),
                 openCalls("COM1", "(9600,8,0,0)") +
                     " SetCommState(1200,8,0,0) SetCommState(1200,8,0,0) SetCommState(1200,8,0,0)"
                     " SetCommState(1200,8,0,0)");
        // The size is kept as a value of the port object. The SetupComm call recorded above still
        // carried 32768 and 9216.
        expectEq(p, "buffer size", commPort().bufferSize(), 6000);
        // The settings are read while the port is still open, and an absent result is reported as
        // a problem of its own instead of being dereferenced.
        if (const auto t = m_pty.slaveSettings()) {
            const auto line = decodeLine(*t);
            expectEq(p, "line baud", line.baud, 1200u);
            expectEq(p, "line data bits", line.dataBits, 8);
            expectEq(p, "line parity", line.parity, 'N');
            expectEq(p, "line stop bits", line.stopBits, 1);
            expectEq(p, "line raw", line.raw, true);
            expectEq(p, "line flow control", line.flowControl, false);
        } else {
            p += "no line settings\n";
        }
        // The child leaves through std::_Exit, which skips TearDown and the destructors, so the
        // port is closed here.
        serial::UNINT_PORT();
        return p;
    });
}

TEST_F(CommPortTest, SettingsApplyInOrderAndTheNextOpenStartsFromThem)
{
    EXPECT_IN_FRESH_PROCESS([this] {
        std::string p;
        m_rec.acceptAnyState(); // parity and 7 data bits: see RecordingApi
        record();
        // Parity code 3 arrives in the DCB as 2, EVENPARITY, and stop bit code 2 as 2,
        // TWOSTOPBITS. Each call below carries the changes of those before it: first 2400 baud,
        // then parity, then 7 data bits, then the stop bits.
        expectEq(p, "result", initPort("COM1", 2400, 7, 3, 2, 10).result, true);
        expectEq(p, "calls", m_rec.joined(),
                 openCalls("COM1", "(9600,8,0,0)") +
                     " SetCommState(2400,8,0,0) SetCommState(2400,8,2,0) SetCommState(2400,7,2,0)"
                     " SetCommState(2400,7,2,2)");
        // The close comes before the clear, which keeps its CloseHandle out of the second list.
        serial::UNINT_PORT();
        m_rec.clear();
        expectEq(p, "second result", initPort("COM1").result, true);
        // The second open begins at (2400,7,2,2), all four values left by the first run, and then
        // moves to the panel line one field at a time. Closing the port therefore does not reset
        // its settings.
        expectEq(p, "second calls", m_rec.joined(),
                 openCalls("COM1", "(2400,7,2,2)") +
                     " SetCommState(1200,7,2,2) SetCommState(1200,7,0,2) SetCommState(1200,8,0,2)"
                     " SetCommState(1200,8,0,0)");
        serial::UNINT_PORT();
        return p;
    });
}

TEST_F(CommPortTest, ThePanelLineIsSetOnTheTerminal)
{
    record();
    const InitResult r = initPort("COM1", 1200, 8, 0, 1, 6000);
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(serial::ISOPEN_PORT());
    // This looks at the terminal itself, through the slave side, so it shows what reached the
    // device and not just what the port object stored.
    const auto t = m_pty.slaveSettings();
    ASSERT_TRUE(t);
    const auto line = decodeLine(*t);
    EXPECT_EQ(line.baud, 1200u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 1);
    EXPECT_TRUE(line.raw);
    EXPECT_FALSE(line.flowControl);
    EXPECT_TRUE(line.receiverOn);

    const win::COMMTIMEOUTS& to = commPort().timeouts();
    win::COMMTIMEOUTS applied;
    // The limits are read back through the port's own handle and compared along with the stored
    // copy, since either could be wrong alone.
    ASSERT_TRUE(win::GetCommTimeouts(commPort().handle(), &applied));
    const win::COMMTIMEOUTS* both[] = {&to, &applied};
    for (const win::COMMTIMEOUTS* t2 : both) {
        // A read ends once 15 ms pass between two bytes, or after 1 ms per requested byte plus 250
        // ms in total. The INCHR tests rely on both: INCHR(10) waits at most about 260 ms for its
        // bytes.
        EXPECT_EQ(t2->ReadIntervalTimeout, 15u);
        EXPECT_EQ(t2->ReadTotalTimeoutMultiplier, 1u);
        EXPECT_EQ(t2->ReadTotalTimeoutConstant, 250u);
        EXPECT_EQ(t2->WriteTotalTimeoutMultiplier, 1u);
        EXPECT_EQ(t2->WriteTotalTimeoutConstant, 250u);
    }
    EXPECT_EQ(commPort().bufferSize(), 6000);

    // Clearing the calls of the open leaves the close as the one expected entry.
    m_rec.clear();
    serial::UNINT_PORT("COM1");
    EXPECT_FALSE(serial::ISOPEN_PORT());
    EXPECT_EQ(m_rec.joined(), "CloseHandle");
}

TEST_F(CommPortTest, FrameBytesArriveInOrderOneWritePerCharacter)
{
    // The frame is 4 + 255 + 3 = 262 bytes. It holds each byte value except 0, at which OUTCHR
    // would end its text, and so includes the control characters that a terminal not in raw mode
    // would act on or change.
    std::string frame = "[L3]";
    for (int i = 1; i < 256; ++i)
        frame.push_back(static_cast<char>(i));
    frame += "[F]";
    // The port opens before recording starts, so the recorded list begins with the first write.
    ASSERT_TRUE(initPort("COM1").result);
    record();
    for (char ch : frame)
        EXPECT_TRUE(serial::OUTCHR(std::string_view(&ch, 1)));
    serial::UNINT_PORT("COM1");
    EXPECT_EQ(m_pty.read(frame.size()), frame);
    // One call for each character, and one more for the CloseHandle of UNINT_PORT.
    ASSERT_EQ(m_rec.calls().size(), frame.size() + 1);
    for (std::size_t i = 0; i < frame.size(); ++i)
        EXPECT_EQ(m_rec.calls()[i], "WriteFile(" + std::string(1, frame[i]) + ")");
}

TEST_F(CommPortTest, APortInUseDoesNotOpen)
{
    // COM2 leads to the same terminal as COM1, so the refusal below comes from the device being in
    // use and not from the port's name.
    ScopedEnv com2("LUMORA_COM2", m_pty.slaveName());
    const win::HANDLE other = win::CreateFileA("COM2", win::GENERIC_READ | win::GENERIC_WRITE, 0,
                                               nullptr, win::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, win::INVALID_HANDLE_VALUE);

    const InitResult r = initPort("COM1");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, kOpenFailedText);
    EXPECT_FALSE(serial::ISOPEN_PORT());
    try {
        // INIT_PORT reduces a failure to false and a text. Opening the port object directly shows
        // the error code and the system error behind it.
        commPort().Open();
        ADD_FAILURE() << "Open of a port in use succeeded";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, 8);
        EXPECT_EQ(e.SystemError, win::ERROR_ACCESS_DENIED);
    }
    EXPECT_FALSE(serial::ISOPEN_PORT());
    // The other handle must be closed before the last INIT_PORT, which shows that the failed
    // attempts left nothing behind that blocks the port.
    ASSERT_TRUE(win::CloseHandle(other));
    EXPECT_TRUE(initPort("COM1").result);
}

TEST_F(CommPortTest, AMissingPortFailsButKeepsTheSettingsForTheNextOpen)
{
    // The process id keeps the path apart from that of another run of this program on the same
    // machine.
    const auto missing =
        std::filesystem::temp_directory_path() / ("no_such_port_" + std::to_string(::getpid()));
    ScopedEnv com7("LUMORA_COM7", missing.string());
    // Four kinds of name that do not open: a port assigned to a path that does not exist, a name
    // that is no COM port, COM10, and a bare device path. All end in the same text and the same
    // stored values.
    for (const char* name : {"COM7", "LPT1", "COM10", "/dev/ttyS0"}) {
        SCOPED_TRACE(name);
        const InitResult r = initPort(name, 2400, 8, 0, 2, 77);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.output, kOpenFailedText);
        EXPECT_FALSE(serial::ISOPEN_PORT());
        // INIT_PORT goes on after a failed open: the name and all the settings are stored, with
        // nothing sent to a device. Stop bit code 2 is held as TWOSTOPBITS.
        EXPECT_EQ(commPort().portName(), name);
        EXPECT_EQ(commPort().dcb().BaudRate, 2400u);
        EXPECT_EQ(commPort().dcb().ByteSize, 8);
        EXPECT_EQ(commPort().dcb().Parity, win::NOPARITY);
        EXPECT_EQ(commPort().dcb().StopBits, win::TWOSTOPBITS);
        EXPECT_EQ(commPort().bufferSize(), 77);
    }
    // Opening must not create a file where the device should be.
    EXPECT_FALSE(std::filesystem::exists(missing));
    record();
    EXPECT_TRUE(initPort("COM1").result);
    // Only the part that belongs to the open is compared. The SetCommState calls that INIT_PORT
    // adds afterwards are cut off by the length of the expected text.
    EXPECT_EQ(m_rec.joined().substr(0, openCalls("COM1", "(2400,8,0,2)").size()),
              openCalls("COM1", "(2400,8,0,2)"));
}

TEST_F(CommPortTest, OpenFailuresCloseTheHandleAndWriteTheirText)
{
    ASSERT_EQ(oem("ã"), "\xC6"); // the one accented letter of the texts
    struct Case {
        std::string function;
        std::int32_t code;
        std::string text;
    };
    // The rows follow the order of the calls in an open, so each fails one step later than the row
    // before. A failure of SetCommTimeouts gives false and code 17 but writes no text.
    const Case cases[] = {
        {"GetCommState", 14, kGetStateText},
        {"SetCommState", 15, kSetStateText},
        {"SetupComm", 16, kSetupText},
        {"SetCommTimeouts", 17, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        m_rec.clear();
        // The failure has to last, because each row opens twice: once through INIT_PORT for its
        // text and once directly for its code.
        m_rec.failAlways(c.function, win::ERROR_GEN_FAILURE);
        record();
        const InitResult r = initPort("COM1");
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.output, c.text);
        EXPECT_FALSE(serial::ISOPEN_PORT());
        // The failing call is the last on the device but for the close; the
        // settings after it are only stored.
        ASSERT_GE(m_rec.calls().size(), 2u);
        EXPECT_EQ(m_rec.calls().back(), "CloseHandle");
        // rfind with position 0 matches only at the start, so this tests that the call before the
        // close begins with the failing function's name, whatever arguments follow.
        EXPECT_EQ(m_rec.calls()[m_rec.calls().size() - 2].rfind(c.function, 0), 0u);
        // A handle from a failed open must not stay open, or the device would count as in use at
        // the next try.
        EXPECT_EQ(m_rec.closed(), m_rec.opened());
        EXPECT_EQ(commPort().dcb().BaudRate, 1200u);

        // The record is made after the close: it carries the close's error.
        m_rec.markCloses(4242);
        try {
            commPort().Open();
            ADD_FAILURE() << "Open succeeded";
        } catch (const ECommError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(e.SystemError, 4242u);
        }
        // The marked error and the scripted failure are both removed before the real functions
        // return, so the next row starts without them.
        m_rec.markCloses(0);
        m_rec.stopFailing(c.function);
        m_api.reset();
        // The device was released: it opens again.
        EXPECT_TRUE(initPort("COM1").result);
        serial::UNINT_PORT();
    }
}

TEST_F(CommPortTest, ARefusedSettingClosesThePortAgain)
{
    struct Case {
        std::string_view name;
        // INIT_PORT makes five of these calls when all goes well. The first belongs to the open,
        // so the settings start at 2: baud rate, parity, byte size, stop bits.
        int setCommStateCall; // which SetCommState of the INIT_PORT fails
        // Points to the one-byte field that must keep its old value. BaudRate is a DWORD and does
        // not fit this type, so its row holds nullptr and is checked separately below.
        std::uint8_t win::DCB::*field;
        std::uint32_t previous;
    };
    const Case cases[] = {
        {"baud rate", 2, nullptr, 9600},
        {"parity", 3, &win::DCB::Parity, win::NOPARITY},
        {"byte size", 4, &win::DCB::ByteSize, 8},
        {"stop bits", 5, &win::DCB::StopBits, win::ONESTOPBIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_api.reset();
        // A new recorder drops the failures and calls of the row before. The redirection is lifted
        // first and set up again by record(), so it takes its table from the new state.
        m_rec = RecordingApi();
        m_rec.acceptAnyState(); // 7 data bits and parity: see RecordingApi
        record();
        // This gives every row the same starting values, 9600 baud, 8 data bits, no parity and one
        // stop bit, which are the values listed as previous.
        ASSERT_TRUE(initPort("COM1", 9600, 8, 0, 1).result);
        serial::UNINT_PORT();
        m_rec.clear();
        m_rec.failOn("SetCommState", c.setCommStateCall, win::ERROR_INVALID_PARAMETER);
        // All four settings differ from the starting values, so a field that still has its old
        // value shows that the refused change was taken back. In the byte size row the fourth call
        // fails, and ByteSize must read 8 although 7 was asked for.
        const InitResult r = initPort("COM1", 1200, 7, 1, 2, 6000);
        EXPECT_FALSE(r.result);
        // The port did open here, so none of the open's texts is written.
        EXPECT_EQ(r.output, "");
        EXPECT_FALSE(serial::ISOPEN_PORT());
        EXPECT_EQ(m_rec.closed(), m_rec.opened());
        const win::DCB& d = commPort().dcb();
        if (c.field == nullptr) {
            EXPECT_EQ(d.BaudRate, c.previous);
        } else {
            EXPECT_EQ(d.*c.field, c.previous);
        }
        // The failure is lifted so that the next INIT_PORT depends just on whether the port was
        // closed.
        m_rec.stopFailing("SetCommState");
        // Not left open: the next INIT_PORT is not refused.
        EXPECT_TRUE(initPort("COM1").result);
        serial::UNINT_PORT();
    }
}

TEST_F(CommPortTest, StopBitCodeZeroAskedOnTheOpenLineIsRefusedAndClosed)
{
    // This first run leaves 8 data bits and one stop bit stored. The next open starts from values
    // the line accepts, and the refusal falls on the last setting alone.
    ASSERT_TRUE(initPort("COM1").result);
    serial::UNINT_PORT();
    // One and a half stop bits with 8 data bits: no line takes that.
    const InitResult r = initPort("COM1", 1200, 8, 0, 0);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(serial::ISOPEN_PORT());
    // The refused value must not stay in the DCB: the next open starts from the stored settings
    // and would fail with it as well.
    EXPECT_EQ(commPort().dcb().StopBits, win::ONESTOPBIT);
}

TEST_F(CommPortTest, CodesMapToDcbValuesByTheirLowEightBits)
{
    // Parity codes 2 and 3 lie crosswise to the Windows values: code 2 gives MARKPARITY, which is
    // 3, and code 3 gives EVENPARITY, which is 2. Only the low eight bits count: 256 + 8 is 8 data
    // bits, parity -1 reads as 255 and keeps the odd parity of the row before, and stop code -255
    // reads as 1. The baud rate is not cut, as 115200 shows.
    struct Case {
        std::string_view name;
        long baud;
        int dataBits;
        int parity;
        int stopBits;
        win::DWORD wantBaud;
        win::BYTE wantSize;
        win::BYTE wantParity;
        win::BYTE wantStop;
    };
    // Each row starts from the row before it: parity codes 4 and above keep it.
    const Case cases[] = {
        {"panel line", 1200, 8, 0, 1, 1200, 8, win::NOPARITY, win::ONESTOPBIT},
        {"odd", 9600, 7, 1, 2, 9600, 7, win::ODDPARITY, win::TWOSTOPBITS},
        {"parity 4 keeps odd", 9600, 8, 4, 1, 9600, 8, win::ODDPARITY, win::ONESTOPBIT},
        {"parity 255 keeps odd", 9600, 8, 255, 1, 9600, 8, win::ODDPARITY, win::ONESTOPBIT},
        {"code 2 is mark", 9600, 8, 2, 1, 9600, 8, win::MARKPARITY, win::ONESTOPBIT},
        {"code 3 is even", 9600, 8, 3, 1, 9600, 8, win::EVENPARITY, win::ONESTOPBIT},
        {"stop code 0 is one and a half", 9600, 5, 0, 0, 9600, 5, win::NOPARITY, win::ONE5STOPBITS},
        {"stop code 3 is one and a half", 9600, 8, 0, 3, 9600, 8, win::NOPARITY, win::ONE5STOPBITS},
        {"low eight bits", 115200, 256 + 8, 256 + 1, 256 + 2, 115200, 8, win::ODDPARITY,
         win::TWOSTOPBITS},
        {"negative codes", 300, 8, -1, -255, 300, 8, win::ODDPARITY, win::ONESTOPBIT},
    };
    // A port that never opens, so the values are only stored.
    for (const Case& c : cases) {
        // The rows depend on one another, so one row that stores a wrong parity can make the
        // following row fail too. The trace names the row to look at first.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(initPort("LPT1", c.baud, c.dataBits, c.parity, c.stopBits, 1).result);
        const win::DCB& d = commPort().dcb();
        EXPECT_EQ(d.BaudRate, c.wantBaud);
        EXPECT_EQ(d.ByteSize, c.wantSize);
        EXPECT_EQ(d.Parity, c.wantParity);
        EXPECT_EQ(d.StopBits, c.wantStop);
    }
}

TEST_F(CommPortTest, ACloseThatFailsKeepsThePortOpenAndRefusesARename)
{
    ASSERT_TRUE(initPort("COM1").result);
    m_rec.failAlways("CloseHandle", win::ERROR_GEN_FAILURE);
    record();
    // UNINT_PORT lets no error out, so a failed close can be seen only by asking whether the port
    // is still open.
    serial::UNINT_PORT("COM1");
    EXPECT_TRUE(serial::ISOPEN_PORT());
    try {
        commPort().Close();
        ADD_FAILURE() << "Close succeeded";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, 11);
        EXPECT_EQ(e.SystemError, win::ERROR_GEN_FAILURE);
    }
    try {
        // Code 6 is raised before the name changes, as the check of portName below shows.
        commPort().SetPortName("COM2");
        ADD_FAILURE() << "rename of an open port succeeded";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, 6);
    }
    EXPECT_EQ(commPort().portName(), "COM1");

    // While the close keeps failing the port stays open.
    InitResult r = initPort("COM1");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(serial::ISOPEN_PORT());

    // A refused rename closes the port, so the next INIT_PORT opens it.
    m_rec.stopFailing("CloseHandle");
    // INIT_PORT on an open port returns false even for the name it already has, because setting
    // the name counts as a rename. It closes the port on the way out, so the call after this one
    // succeeds.
    r = initPort("COM1");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(serial::ISOPEN_PORT());
    EXPECT_TRUE(initPort("COM1").result);
}

TEST_F(CommPortTest, OutchrWritesUpToTheFirstNulAndReportsTheWrite)
{
    record();
    testing::internal::CaptureStdout();
    // On a closed port OUTCHR returns false without writing a diagnostic or calling the device.
    EXPECT_FALSE(serial::OUTCHR("A"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(m_rec.joined(), "");

    ASSERT_TRUE(initPort("COM1").result);
    struct Case {
        std::string_view name;
        std::string text;
        std::string call;
    };
    // The texts with a NUL are built with an explicit length, since a plain literal would end at
    // the NUL. An empty text still makes one WriteFile call of no bytes and counts as success.
    const Case cases[] = {
        {"one character", "A", "WriteFile(A)"},
        {"empty", "", "WriteFile()"},
        {"starts with NUL", std::string("\0bc", 3), "WriteFile()"},
        {"NUL inside", std::string("ab\0c", 4), "WriteFile(ab)"},
    };
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_rec.clear();
        EXPECT_TRUE(serial::OUTCHR(c.text));
        EXPECT_EQ(m_rec.joined(), c.call);
        // Takes the bytes from between the parentheses: "WriteFile(" is 10 characters and the
        // closing one makes 11, so "WriteFile(ab)" of 13 characters gives substr(10, 2), "ab".
        expected += c.call.substr(10, c.call.size() - 11);
    }
    m_rec.clear();
    m_rec.failOn("WriteFile", 1, win::ERROR_GEN_FAILURE);
    // A failed write returns false but does not close the port, and the "x" must not reach the
    // line. The "Z" after it does.
    EXPECT_FALSE(serial::OUTCHR("x"));
    EXPECT_TRUE(serial::ISOPEN_PORT());
    EXPECT_TRUE(serial::OUTCHR("Z"));
    expected += "Z";
    serial::UNINT_PORT();
    // Asking for one byte more than expected makes a stray byte visible. When there is none, the
    // read ends after 200 ms.
    EXPECT_EQ(m_pty.read(expected.size() + 1, std::chrono::milliseconds(200)), expected);
}

TEST_F(CommPortTest, AnUnpluggedAdapterFailsTheWritesThatFollowNotTheProgram)
{
    ASSERT_TRUE(initPort("COM1").result);
    EXPECT_TRUE(serial::OUTCHR("a"));
    // Receiving the first byte shows that the line worked, so the failures below come from the
    // unplugging.
    EXPECT_EQ(m_pty.read(1), "a");
    m_pty.unplug();
    for (char ch : std::string("bcd"))
        EXPECT_FALSE(serial::OUTCHR(std::string_view(&ch, 1)));
    // Closing must still succeed on a device that has gone, or the port would count as open for
    // good.
    serial::UNINT_PORT();
    EXPECT_FALSE(serial::ISOPEN_PORT());
}

TEST_F(CommPortTest, UnintOnAClosedPortDoesNothing)
{
    record();
    serial::UNINT_PORT();
    // A closed port makes no device call with a port name either, even one that is not the port's
    // own.
    serial::UNINT_PORT("COM3");
    EXPECT_EQ(m_rec.joined(), "");
    EXPECT_FALSE(serial::ISOPEN_PORT());
}

TEST_F(CommPortTest, IsOpenFollowsTheOpenAndTheClose)
{
    EXPECT_FALSE(serial::ISOPEN_PORT());
    ASSERT_TRUE(initPort("COM1").result);
    EXPECT_TRUE(serial::ISOPEN_PORT());
    serial::UNINT_PORT();
    EXPECT_FALSE(serial::ISOPEN_PORT());
    // A failed open must not leave the port reported as open.
    EXPECT_FALSE(initPort("LPT1").result);
    EXPECT_FALSE(serial::ISOPEN_PORT());
}

TEST_F(CommPortTest, InchrReturnsWhatArrivedBeforeTheGapBetweenBytes)
{
    ASSERT_TRUE(initPort("COM1").result);
    std::string got;
    {
        LateWriter writer(m_pty, "abc", "def");
        // Ten bytes are asked for and three arrive, so the read ends at the 15 ms gap after "c"
        // and returns them without waiting for the rest.
        got = serial::INCHR(10);
        writer.readerDone();
    }
    EXPECT_EQ(got, "abc");
    // The bytes that came after the gap are not lost: the next read returns them.
    EXPECT_EQ(serial::INCHR(10), "def");
}

TEST_F(CommPortTest, InchrReturnsNothingWhenNothingArrivesInTime)
{
    ASSERT_TRUE(initPort("COM1").result);
    std::string got;
    {
        LateWriter writer(m_pty, "", "late");
        // With no first byte there is no gap to measure, so the total limit ends this read: 10
        // times 1 ms plus 250 ms, 260 ms.
        got = serial::INCHR(10);
        writer.readerDone();
    }
    EXPECT_EQ(got, "");
    EXPECT_EQ(serial::INCHR(10), "late");
}

TEST_F(CommPortTest, InchrEndsAtTheCountAndAtTheFirstNul)
{
    ASSERT_TRUE(initPort("COM1").result);
    ASSERT_TRUE(m_pty.write("abcdef"));
    // A read takes no more than its count. The other three bytes stay queued for the next call.
    EXPECT_EQ(serial::INCHR(3), "abc");
    EXPECT_EQ(serial::INCHR(10), "def");
    ASSERT_TRUE(m_pty.write(std::string("ab\0cd", 5)));
    // Five bytes are on the line, but the result is a text that ends before the NUL, so it has two
    // characters.
    EXPECT_EQ(serial::INCHR(5), "ab");
}

TEST_F(CommPortTest, InchrWithoutACountOrAPortOrAfterAnErrorGivesNothing)
{
    record();
    EXPECT_EQ(serial::INCHR(5), ""); // closed
    ASSERT_TRUE(initPort("COM1").result);
    m_rec.clear();
    EXPECT_EQ(serial::INCHR(0), "");
    EXPECT_EQ(serial::INCHR(-3), "");
    // A count of zero or less returns before any device call.
    EXPECT_EQ(m_rec.joined(), "");
    ASSERT_TRUE(m_pty.write("xyz"));
    // The scripted failure takes the place of the real read, so the three bytes stay in the queue
    // and the last INCHR still finds them. An error gives an empty text, which a caller cannot
    // tell from silence, and leaves the port open.
    m_rec.failOn("ReadFile", 1, win::ERROR_GEN_FAILURE);
    EXPECT_EQ(serial::INCHR(3), "");
    EXPECT_TRUE(serial::ISOPEN_PORT());
    EXPECT_EQ(serial::INCHR(3), "xyz");
}

TEST_F(CommPortTest, QueueCountsAndPurge)
{
    record();
    // On a closed port the counts are 0 and the purge does nothing. No error reaches the caller.
    EXPECT_EQ(serial::INQUEUE_PORT(), 0);
    EXPECT_EQ(serial::OUTQUEUE_PORT(), 0);
    serial::PURGE_PORT();
    EXPECT_EQ(m_rec.joined(), ""); // closed: nothing reaches the device

    ASSERT_TRUE(initPort("COM1").result);
    ASSERT_TRUE(m_pty.write("12345"));
    // The terminal hands the bytes to the slave side on its own time.
    long in = 0;
    // The wait is bounded at 500 rounds of 10 ms, about 5 seconds, and stops as soon as all five
    // bytes are counted.
    for (int i = 0; i < 500 && (in = serial::INQUEUE_PORT()) != 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(in, 5);
    EXPECT_EQ(serial::OUTQUEUE_PORT(), 0);
    // The polling above recorded calls of its own, so the list is emptied before the purge is
    // checked.
    m_rec.clear();
    serial::PURGE_PORT();
    // 4 is PURGE_TXCLEAR, which discards the output queue and leaves received bytes alone.
    EXPECT_EQ(m_rec.joined(), "PurgeComm(4)");

    m_rec.failAlways("ClearCommError", win::ERROR_GEN_FAILURE);
    m_rec.failAlways("PurgeComm", win::ERROR_GEN_FAILURE);
    // Five bytes are still waiting, yet the result is 0: a failing ClearCommError looks like an
    // empty queue to the caller.
    EXPECT_EQ(serial::INQUEUE_PORT(), 0);
    EXPECT_EQ(serial::OUTQUEUE_PORT(), 0);
    serial::PURGE_PORT();
    EXPECT_TRUE(serial::ISOPEN_PORT());
}

TEST_F(CommPortTest, OperationsRaiseTheirCodes)
{
    // Turns an operation into the code it raised. 0 means that nothing was raised, which no row
    // expects, so an operation that wrongly succeeds fails its row.
    auto codeOf = [](auto&& operation) -> std::int32_t {
        try {
            operation();
        } catch (const ECommError& e) {
            return e.ErrorCode;
        }
        return 0;
    };
    serial::TCommPort& port = commPort();
    char buffer[4];
    struct Case {
        std::string_view name;
        std::function<void()> operation;
        // A function name opens the port and makes that function fail. "-" opens the port with no
        // scripted failure, for an operation the driver itself refuses.
        std::string failing; // empty: on the closed port
        std::int32_t code;
    };
    const Case cases[] = {
        {"write, closed", [&] { port.Write("a"); }, "", 7},
        {"read, closed", [&] { (void)port.Read(buffer, 4); }, "", 7},
        {"purge, closed", [&] { port.PurgeOutput(); }, "", 7},
        {"input count, closed", [&] { (void)port.InputCount(); }, "", 7},
        {"output count, closed", [&] { (void)port.OutputCount(); }, "", 7},
        {"write fails", [&] { port.Write("a"); }, "WriteFile", 9},
        {"read fails", [&] { (void)port.Read(buffer, 4); }, "ReadFile", 10},
        {"purge fails", [&] { port.PurgeOutput(); }, "PurgeComm", 12},
        {"input count fails", [&] { (void)port.InputCount(); }, "ClearCommError", 18},
        {"output count fails", [&] { (void)port.OutputCount(); }, "ClearCommError", 18},
        {"baud refused", [&] { port.SetBaudRate(2400); }, "SetCommState", 1},
        {"byte size refused", [&] { port.SetByteSize(7); }, "SetCommState", 5},
        {"parity refused", [&] { port.SetParity(win::EVENPARITY); }, "SetCommState", 4},
        {"stop bits refused", [&] { port.SetStopBits(win::TWOSTOPBITS); }, "SetCommState", 3},
        {"rename while open", [&] { port.SetPortName("COM2"); }, "-", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The open runs on the real functions, before a failure is scripted, so the row's
        // operation is the first call that can meet it.
        ASSERT_TRUE(initPort("COM1").result);
        if (c.failing.empty())
            serial::UNINT_PORT();
        m_rec = RecordingApi();
        if (!c.failing.empty() && c.failing != "-")
            m_rec.failAlways(c.failing, win::ERROR_GEN_FAILURE);
        record();
        // The port object is used directly because the functions such as OUTCHR and INCHR hide
        // these codes behind false, 0 or an empty text.
        EXPECT_EQ(codeOf(c.operation), c.code);
        // A refused setting leaves the Dcb as the port has it.
        EXPECT_EQ(port.dcb().BaudRate, 1200u);
        EXPECT_EQ(port.dcb().ByteSize, 8);
        EXPECT_EQ(port.dcb().Parity, win::NOPARITY);
        EXPECT_EQ(port.dcb().StopBits, win::ONESTOPBIT);
        EXPECT_EQ(port.portName(), "COM1");
        // The recorder is taken out before the close, and before the next row replaces m_rec.
        m_api.reset();
        serial::UNINT_PORT();
    }
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A byte's write time-out: 1 ms for the byte and 250 ms.
constexpr milliseconds kByteTimeout{251};

// A slow line's far end: takes what arrives from the port in bursts of 64
// bytes, one burst every millisecond, until it has `count` bytes or `limit`
// passes.
// The pauses are the line's pace, not a wait for an event.
class PacedReader {
public:
    // The thread starts during construction and holds a reference to pty, so the terminal must
    // outlive the reader. It ends by itself at the count or the limit, which bounds the join.
    PacedReader(PseudoTerminal& pty, std::size_t count, milliseconds limit)
        : m_thread([this, &pty, count, limit] {
              const auto deadline = Clock::now() + limit;
              while (m_got.size() < count && Clock::now() < deadline) {
                  // The smaller of 64 and what is missing is asked for, so m_got does not grow
                  // past the count. The zero time-out returns at once when nothing is there and
                  // leaves the pace to the sleep below.
                  m_got +=
                      pty.read(std::min<std::size_t>(64, count - m_got.size()), milliseconds(0));
                  std::this_thread::sleep_for(milliseconds(1));
              }
          })
    {}
    // Covers a test that leaves before finish(): destroying a std::thread that was not joined
    // would end the program.
    ~PacedReader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // The running thread holds the address of this object, so a copy would not have a reader of
    // its own.
    PacedReader(const PacedReader&) = delete;
    PacedReader& operator=(const PacedReader&) = delete;
    // Waits for the reader to end, after which m_got can be read without a lock. It may be called
    // once, because joining a second time throws. The reference is valid as long as the reader
    // exists.
    const std::string& finish()
    {
        m_thread.join();
        return m_got;
    }

private:
    // Declared before the thread so that the text exists when the thread first appends to it.
    std::string m_got;
    std::thread m_thread;
};

// Where two texts first differ, for a readable failure on 12 000 bytes.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    // The form with four iterators stops at the shorter text, so the lengths may differ. For "abX"
    // against "abcd" the result is "at byte 2 of 4 (3 arrived)".
    const auto mismatch = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (mismatch.first == got.end() && mismatch.second == expected.end())
        return "none";
    return "at byte " + std::to_string(mismatch.first - got.begin()) + " of " +
           std::to_string(expected.size()) + " (" + std::to_string(got.size()) + " arrived)";
}

TEST_F(CommPortTest, ALongFrameArrivesWholeThroughASlowReader)
{
    // The device's queue is full when the frame starts, as after the first
    // few thousand bytes on a slow line, so every byte waits for the reader
    // to make room. A write that waits for a single wake-up stalls until its
    // time-out in some runs only (4 in 11 were seen): fifteen runs miss such
    // a fault with a chance below 1 %.
    constexpr int kRuns = 15;
    // The letters step by 7 and shift by one more after each 26, so byte 0 is 'A', byte 1 is 'H'
    // and byte 26 is 'B'. Without the shift the pattern would repeat every 26 bytes, and a lost
    // stretch of that length would look right.
    std::string frame(12000, '\0');
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        // A fresh device each run: a terminal's queue keeps the larger
        // buffers of the run before, and frees room in larger steps then.
        PseudoTerminal line;
        ASSERT_TRUE(line.ok()) << line.error();
        // Replaces the fixture's assignment of COM1 for this run, so the driver opens the new
        // terminal.
        ScopedEnv com1("LUMORA_COM1", line.slaveName());
        ASSERT_TRUE(initPort("COM1").result);
        const std::size_t queued = line.fillFromSlave('.');
        ASSERT_GT(queued, 0u);
        // The reader's pace is 64 bytes a millisecond; four times the time
        // it needs, and ten seconds, bound the run.
        const std::size_t total = queued + frame.size();
        // For a total of 16000 bytes this is 250 bursts times 4 ms plus 10000 ms, 11 seconds. The
        // count includes the filler, which the reader has to take out before the frame's first
        // byte.
        PacedReader reader(line, total, milliseconds(total / 64 * 4 + 10000));
        auto slowest = Clock::duration::zero();
        for (char ch : frame) {
            const auto start = Clock::now();
            EXPECT_TRUE(serial::OUTCHR(std::string_view(&ch, 1)));
            // The slowest single byte is kept, since one stalled write would vanish in the sum
            // over 12000 bytes.
            slowest = std::max(slowest, Clock::now() - start);
        }
        // The reader is finished before the port closes, so the whole frame has been collected or
        // given up by then.
        const std::string got = reader.finish();
        serial::UNINT_PORT();
        // OUTCHR also returns true for a byte that timed out, so a loss shows here in the number
        // of bytes. The test stops at this point because the substr calls below need the filler to
        // be complete.
        ASSERT_EQ(got.size(), total) << "bytes given up or the reader's time ran out";
        EXPECT_EQ(got.substr(0, queued), std::string(queued, '.'));
        // The texts are compared inside EXPECT_TRUE so that a failure prints the first differing
        // position instead of twice 12000 bytes.
        EXPECT_TRUE(got.substr(queued) == frame) << firstDifference(got.substr(queued), frame);
        // The reader made room all along: no write may have waited out its
        // whole time-out.
        EXPECT_LT(slowest, kByteTimeout)
            << std::chrono::duration_cast<milliseconds>(slowest).count() << " ms for one byte";
    }
}

TEST_F(CommPortTest, AWriteTheLineCannotTakeEndsAtItsTimeOut)
{
    ASSERT_TRUE(initPort("COM1").result);
    // Fills the queue until the device takes no more, so each of the four writes below starts with
    // no room.
    const std::size_t queued = m_pty.fillFromSlave('.');
    ASSERT_GT(queued, 0u);
    // Nobody reads for far longer than a byte's time-out.
    const std::string bytes = "abcd";
    std::vector<Clock::duration> took;
    for (char ch : bytes) {
        const auto start = Clock::now();
        // Running into the time-out is not an error: as on Windows, the write ends with fewer
        // bytes and the call still reports success.
        EXPECT_TRUE(serial::OUTCHR(std::string_view(&ch, 1)));
        took.push_back(Clock::now() - start);
    }
    EXPECT_TRUE(serial::ISOPEN_PORT());
    // This asks for as much as could possibly have arrived and ends after 500 ms if bytes were
    // given up.
    const std::string got = m_pty.read(queued + bytes.size(), milliseconds(500));
    // Guards the substr calls below, which throw if the text is shorter than the filler.
    ASSERT_GE(got.size(), queued);
    EXPECT_EQ(got.substr(0, queued), std::string(queued, '.'));
    const std::string taken = got.substr(queued);
    EXPECT_LT(taken.size(), bytes.size()) << "the device took every byte: it was never full";
    // The four letters differ, so looking for one in what arrived tells whether that very byte was
    // taken or given up.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(std::string(1, bytes[i]));
        const auto ms = std::chrono::duration_cast<milliseconds>(took[i]).count();
        // Within its time-out, with a generous margin for a loaded machine.
        EXPECT_LT(took[i], kByteTimeout + std::chrono::seconds(2)) << ms << " ms";
        // A byte that did not go was given up only once its time had passed.
        if (taken.find(bytes[i]) == std::string::npos) {
            // The lower bound is 250 ms, one less than the time-out, to allow for rounding of the
            // clock. A byte given up sooner would be lost although the line might still have taken
            // it.
            EXPECT_GE(took[i], kByteTimeout - milliseconds(1)) << ms << " ms";
        }
    }
    // The line takes bytes again once it is read.
    EXPECT_TRUE(serial::OUTCHR("z"));
    EXPECT_EQ(m_pty.read(1), "z");
}

TEST_F(CommPortTest, ADiagnosticThatCannotBeWrittenIsDroppedWithoutASignal)
{
    // Each INIT_PORT in the child has to fail with the open failure text, and a port whose device
    // does not exist brings that about.
    const auto missing =
        std::filesystem::temp_directory_path() / ("no_such_port_" + std::to_string(::getpid()));
    ScopedEnv com7("LUMORA_COM7", missing.string());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // As in a program that never touched SIGPIPE: its default ends
            // the process. A hang ends it too, by the alarm. What the test
            // program itself wrote goes out first, to the real output.
            std::signal(SIGPIPE, SIG_DFL);
            std::fflush(stdout);
            ::alarm(20);
            std::string problems;
            int gone[2];
            int full[2];
            int live[2];
            if (::pipe(gone) != 0 || ::pipe(full) != 0 || ::pipe(live) != 0)
                std::_Exit(2);

            // Standard output is a pipe whose reader has gone.
            ::close(gone[0]);
            ::dup2(gone[1], STDOUT_FILENO);
            if (serial::INIT_PORT("COM7", 1200, 8, 0, 1, 6000))
                problems += "a missing port opened\n";

            // A pipe whose reader reads nothing and that is full.
            ::fcntl(full[1], F_SETFL, O_NONBLOCK);
            const std::string block(4096, 'x');
            while (::write(full[1], block.data(), block.size()) > 0) {}
            while (::write(full[1], "x", 1) > 0) {}
            ::fcntl(full[1], F_SETFL, 0);
            ::dup2(full[1], STDOUT_FILENO);
            if (serial::INIT_PORT("COM7", 1200, 8, 0, 1, 6000))
                problems += "a missing port opened\n";

            // A pipe that reads: this diagnostic arrives, and nothing of the
            // two dropped ones comes with it.
            ::dup2(live[1], STDOUT_FILENO);
            if (serial::INIT_PORT("COM7", 1200, 8, 0, 1, 6000))
                problems += "a missing port opened\n";
            std::fflush(stdout);
            ::close(STDOUT_FILENO);
            ::close(live[1]);
            std::string out;
            char buffer[256];
            ssize_t n;
            while ((n = ::read(live[0], buffer, sizeof buffer)) > 0)
                out.append(buffer, static_cast<std::size_t>(n));
            if (out != kOpenFailedText)
                problems += "standard output got '" + out + "'\n";
            std::fputs(problems.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CommPortTest, APortAnotherProgramHoldsStaysHeldAfterATry)
{
    // Run as root, the open itself passes TIOCEXCL; the port still counts
    // as in use and its hold stays.
    const ExclusiveHolder holder(m_pty.slaveName());
    // Without the hold the port would simply open, so the test ends here if it could not be set
    // up.
    ASSERT_TRUE(holder.ok()) << holder.error();
    const InitResult r = initPort("COM1");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, kOpenFailedText);
    try {
        commPort().Open();
        ADD_FAILURE() << "Open of a port another program holds succeeded";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, 8);
        EXPECT_EQ(e.SystemError, 5u); // ERROR_ACCESS_DENIED
    }
    // The port is not open at this point, so this call must not lift the exclusive mode that
    // belongs to the holder.
    serial::UNINT_PORT();
    // Exclusive mode belongs to the terminal and not to one descriptor, so the fixture's own
    // descriptor can read it. Starting at 0 makes sure the expected 1 comes from the ioctl.
    int exclusive = 0;
    ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
}

TEST_F(CommPortTest, ThePortsFileNamesThePortAndTheVariableWins)
{
    // A second terminal stands behind the ports file, so the bytes themselves show which of the
    // two assignments was used.
    PseudoTerminal adapter;
    ASSERT_TRUE(adapter.ok()) << adapter.error();
    const ConfigFolder config;
    config.writePorts("COM1=" + adapter.slaveName() + "\n");
    // Opens, writes and closes for each text, because the device is looked up when the port opens.
    // The results of OUTCHR are not checked here: a lost byte shows when the terminal is read.
    auto send = [](const std::string& text) {
        if (!initPort("COM1").result)
            return false;
        for (char ch : text)
            serial::OUTCHR(std::string_view(&ch, 1));
        serial::UNINT_PORT();
        return true;
    };
    // LUMORA_COM1 names the fixture's terminal.
    ASSERT_TRUE(send("[L1]env[F]"));
    EXPECT_EQ(m_pty.read(10), "[L1]env[F]");
    // Nothing may have gone to the other terminal. The 50 ms give a stray byte time to appear.
    EXPECT_EQ(adapter.read(1, milliseconds(50)), "");
    {
        // Overrides the fixture's variable for the one send in this block, so that the entry in
        // the ports file decides.
        ScopedEnv none("LUMORA_COM1", "");
        ASSERT_TRUE(send("[L1]file[F]"));
    }
    EXPECT_EQ(adapter.read(11), "[L1]file[F]");
    EXPECT_EQ(m_pty.read(1, milliseconds(50)), "");
}

TEST_F(CommPortTest, TheSystemConsoleIsRefusedWithTheOpenFailure)
{
    // A test cannot make its pseudo-terminal the system console: the
    // kernel's list is replaced by one that names it.
    const win::ScopedConsoleDevices consoles({m_pty.slaveDevice()});
    // The line settings are taken before and after, since a console must be refused before the
    // driver changes its baud rate or mode.
    const auto before = m_pty.slaveSettings();
    ASSERT_TRUE(before);
    const InitResult r = initPort("COM1");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.output, kOpenFailedText);
    EXPECT_FALSE(serial::ISOPEN_PORT());
    const auto after = m_pty.slaveSettings();
    ASSERT_TRUE(after);
    EXPECT_TRUE(testsupport::sameSettings(*after, *before));
}

TEST(CommErrorCodes, NamesKeepTheDriversNumbers)
{
    // The numbers are written out beside the named constants, so inserting or reordering a
    // constant fails here instead of silently changing the codes callers receive. Codes 2 and 13
    // hold their places in the sequence.
    struct Case {
        std::string_view name;
        std::int32_t code;
        std::int32_t number;
    };
    const Case cases[] = {
        {"baud rate refused", serial::kBaudRateRefused, 1},
        {"unused 2", serial::kUnusedCode2, 2},
        {"stop bits refused", serial::kStopBitsRefused, 3},
        {"parity refused", serial::kParityRefused, 4},
        {"byte size refused", serial::kByteSizeRefused, 5},
        {"rename while open", serial::kRenameWhileOpen, 6},
        {"not open", serial::kNotOpen, 7},
        {"CreateFileA", serial::kCreateFailed, 8},
        {"WriteFile", serial::kWriteFailed, 9},
        {"ReadFile", serial::kReadFailed, 10},
        {"CloseHandle", serial::kCloseFailed, 11},
        {"PurgeComm", serial::kPurgeFailed, 12},
        {"unused 13", serial::kUnusedCode13, 13},
        {"GetCommState", serial::kGetStateFailed, 14},
        {"SetCommState", serial::kSetStateFailed, 15},
        {"SetupComm", serial::kSetupFailed, 16},
        {"SetCommTimeouts", serial::kTimeoutsFailed, 17},
        {"ClearCommError", serial::kClearErrorFailed, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, c.number);
    }
}

TEST_F(CommPortTest, ExitClosesAPortStillOpen)
{
    const std::string frame = "[L3]bye[F]";
    // The "fast" style forks without starting the program again, so the child writes to the
    // terminal this process reads from. In the "threadsafe" style the child would have a fixture
    // and a terminal of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // A forked copy of this process on the same terminal.
            const bool opened = serial::INIT_PORT("COM1", 1200, 8, 0, 1, 6000);
            for (char ch : frame)
                serial::OUTCHR(std::string_view(&ch, 1));
            std::exit(opened ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child left through std::exit without calling UNINT_PORT, and the whole frame must still
    // have reached the line.
    EXPECT_EQ(m_pty.read(frame.size()), frame);
    // The end of a process closes its descriptors but does not clear exclusive mode while the
    // fixture still holds the terminal open. A 0 here therefore shows that the port was released
    // during exit, and starting at 1 makes sure the value comes from the ioctl.
    int exclusive = 1;
    ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    // Released: this process opens it.
    EXPECT_TRUE(initPort("COM1").result);
}

} // namespace
