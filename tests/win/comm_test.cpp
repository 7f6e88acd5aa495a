// The Windows communications functions over real pseudo-terminals. A port
// name reaches the test's terminal through LUMORA_COM1 ... LUMORA_COM9.

#include "platform/win/comm.h"
#include "platform/win/error.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

using testsupport::ConfigFolder;
using testsupport::decodeLine;
using testsupport::ExclusiveHolder;
using testsupport::LateWriter;
using testsupport::PseudoTerminal;
using testsupport::ScopedEnv;

// Asks for a port in the form it accepts: an existing device, for reading and writing, without
// sharing or flags. Tests that need another disposition or other flags call CreateFileA
// themselves.
win::HANDLE openPort(const char* name)
{
    return win::CreateFileA(name, win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                            win::OPEN_EXISTING, 0, nullptr);
}

// An open handle that is closed again when the test ends.
class Port {
public:
    // A refused open does not fail the test here. The caller checks ok() and can read the reason
    // with GetLastError straight after the construction.
    explicit Port(const char* name = "COM1") : m_handle(openPort(name)) {}
    // A failed open or a released handle leaves INVALID_HANDLE_VALUE, which must not be passed to
    // CloseHandle.
    ~Port()
    {
        if (ok())
            win::CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    [[nodiscard]] bool ok() const { return m_handle != win::INVALID_HANDLE_VALUE; }
    [[nodiscard]] win::HANDLE get() const { return m_handle; }
    // Hands the duty to close over to the caller. Tests use it to check the result of CloseHandle
    // themselves, or to keep a handle value beyond its close.
    win::HANDLE release()
    {
        win::HANDLE h = m_handle;
        m_handle = win::INVALID_HANDLE_VALUE;
        return h;
    }

private:
    // Owned by this object unless it is INVALID_HANDLE_VALUE.
    win::HANDLE m_handle;
};

// Gives each test a fresh pseudo-terminal with COM1 pointing at it. The port under test works on
// the slave side, while the test plays the connected device through m_pty.
class CommTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
    // working terminal.
    void SetUp() override { ASSERT_TRUE(m_pty.ok()) << m_pty.error(); }

    // Reads the current state first, so the DCB fields not named here go back as they came. False
    // can come from either call; the refusal tests read GetLastError afterwards to see why.
    bool setLine(win::HANDLE h, win::DWORD baud, win::BYTE size, win::BYTE parity, win::BYTE stop)
    {
        win::DCB dcb;
        if (!win::GetCommState(h, &dcb))
            return false;
        dcb.BaudRate = baud;
        dcb.ByteSize = size;
        dcb.Parity = parity;
        dcb.StopBits = stop;
        return win::SetCommState(h, &dcb) != win::FALSE;
    }

    // A total limit is the multiplier in milliseconds times the byte count, plus the constant.
    // With 1 and 250, a request for 10 bytes may take 260 ms. A multiplier and constant that are
    // both 0 mean no total limit.
    bool setTimeouts(win::HANDLE h, win::DWORD interval, win::DWORD readMult, win::DWORD readConst,
                     win::DWORD writeMult = 1, win::DWORD writeConst = 250)
    {
        win::COMMTIMEOUTS t{interval, readMult, readConst, writeMult, writeConst};
        return win::SetCommTimeouts(h, &t) != win::FALSE;
    }

    // Must stay declared ahead of m_com1, whose initialiser asks it for the slave's name. Members
    // are destroyed in reverse, so the variable goes before the terminal it names.
    PseudoTerminal m_pty;
    ScopedEnv m_com1{"LUMORA_COM1", m_pty.slaveName()};
};

TEST(CommDevicePath, OnlyComOneToNineNameADevice)
{
    const ConfigFolder config; // no ports file
    // The value is returned as text: the device need not exist for the lookup to name it.
    ScopedEnv com3("LUMORA_COM3", "/dev/serial/by-id/usb-adapter");
    ScopedEnv com4("LUMORA_COM4", "");
    ::unsetenv("LUMORA_COM2");
    ::unsetenv("LUMORA_COM9");
    struct Case {
        const char* name;
        std::string expected;
    };
    // Without a setting, COMn stands for /dev/ttyS(n-1), so COM2 gives ttyS1. The name has to
    // match as a whole, in either case of letters; a colon, a second digit or a path in front
    // gives the empty string, meaning no device.
    const Case cases[] = {
        {"COM2", "/dev/ttyS1"},
        {"com9", "/dev/ttyS8"},
        {"cOm2", "/dev/ttyS1"},
        {"COM3", "/dev/serial/by-id/usb-adapter"},
        {"COM4", "/dev/ttyS3"}, // an empty variable counts as none
        {"COM0", ""},
        {"COM10", ""},
        {"COM", ""},
        {"COM1:", ""},
        {"LPT1", ""},
        {"", ""},
        {"/dev/ttyS0", ""},
        {"../COM1", ""},
        {"\\\\.\\COM1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::commDevicePath(c.name), c.expected);
    }
    EXPECT_EQ(win::commDevicePath(nullptr), "");
}

// The lookup goes from the variable to the file to the built-in default, and an empty value at one
// stage passes on to the next.
TEST(CommDevicePath, ThePortsFileNamesDevicesAndTheVariableWins)
{
    const ConfigFolder config;
    // The text mixes what an edited file may hold: blanks around name and value, a lower-case
    // name, a carriage return, a repeated port, and a last line without a line break.
    config.writePorts("# panels\n"
                      "COM1=/dev/ttyUSB0\n"
                      "  com2 =  /dev/serial/by-id/usb-FTDI_A  \r\n"
                      "\n"
                      "COM3=/dev/ttyACM0\n"
                      "COM3=/dev/ttyACM1\n"
                      "COM4=ttyUSB1\n"
                      "COM5=\n"
                      "COM6 /dev/ttyUSB6\n"
                      "#COM7=/dev/ttyUSB7\n"
                      "COM10=/dev/ttyUSB9\n"
                      "COM8=/dev/ttyUSB8");
    ScopedEnv com2("LUMORA_COM2", "/dev/ttyS7");
    ScopedEnv com5("LUMORA_COM5", "");
    // A variable inherited from the surroundings would win over the file and hide what the file
    // says.
    for (const char* unset : {"LUMORA_COM1", "LUMORA_COM3", "LUMORA_COM4", "LUMORA_COM6",
                              "LUMORA_COM7", "LUMORA_COM8", "LUMORA_COM9"})
        ::unsetenv(unset);
    struct Case {
        const char* name;
        std::string expected;
    };
    // COM4 and COM5 differ on purpose. A value that is not a full path blocks the port instead of
    // falling back to ttyS3, while an empty one counts as no entry and gives the default ttyS4.
    const Case cases[] = {
        {"COM1", "/dev/ttyUSB0"},
        {"com1", "/dev/ttyUSB0"},
        {"COM2", "/dev/ttyS7"},   // the variable wins over the file
        {"COM3", "/dev/ttyACM1"}, // the last line for a port counts
        {"COM4", ""},             // not a full path: no device at all
        {"COM5", "/dev/ttyS4"},   // an empty line and an empty variable: the default
        {"COM6", "/dev/ttyS5"},   // no "=": not a line for the port
        {"COM7", "/dev/ttyS6"},   // a comment
        {"COM8", "/dev/ttyUSB8"}, // the last line needs no line break
        {"COM9", "/dev/ttyS8"},
        {"COM10", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::commDevicePath(c.name), c.expected);
    }
}

TEST(CommDevicePath, ThePortsFileLivesInTheConfigurationFolder)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const auto home =
        std::filesystem::temp_directory_path() / ("comm_home_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / ".config" / "lumora");
    // The temporary stream is destroyed at the end of this statement, which writes the line to
    // disk before the first lookup.
    std::ofstream(home / ".config" / "lumora" / "ports") << "COM1=/dev/ttyUSB3\n";
    ::unsetenv("LUMORA_COM1");
    ScopedEnv homeVariable("HOME", home.string());
    struct Case {
        std::string_view name;
        const char* configHome; // nullptr: not set
        std::string expected;
    };
    // The first three cases fall back to .config below HOME. The last is an absolute path and is
    // therefore used, so the file below HOME is not consulted and COM1 gets its default, ttyS0.
    const Case cases[] = {
        {"not set: below HOME", nullptr, "/dev/ttyUSB3"},
        {"empty: below HOME", "", "/dev/ttyUSB3"},
        {"relative: ignored", ".", "/dev/ttyUSB3"},
        {"a folder without the file", "/nonexistent-config", "/dev/ttyS0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so a value set for one case does not reach the next. It
        // stays empty for the case that needs the variable absent.
        std::optional<ScopedEnv> config;
        if (c.configHome != nullptr)
            config.emplace("XDG_CONFIG_HOME", c.configHome);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(win::commDevicePath("COM1"), c.expected);
    }
    std::filesystem::remove_all(home);
}

TEST(CommDevicePath, AFileThatIsNoPlainFileIsNotRead)
{
    // A FIFO in the ports file's place would block a reader until a writer
    // came: it is passed over.
    const ConfigFolder config;
    std::filesystem::create_directories(std::filesystem::path(config.path()) / "lumora");
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((config.path() + "/lumora/ports").c_str(), 0600), 0);
    ::unsetenv("LUMORA_COM2");
    // The lookup carries on as if there were no ports file and ends at the default.
    EXPECT_EQ(win::commDevicePath("COM2"), "/dev/ttyS1");
}

TEST_F(CommTest, APortNamedInThePortsFileOpens)
{
    PseudoTerminal second;
    ASSERT_TRUE(second.ok()) << second.error();
    const ConfigFolder config;
    // Both lines name the second terminal. Bytes sent to COM1 that turn up on m_pty therefore show
    // that the variable was used and not the file.
    config.writePorts("COM1=" + second.slaveName() + "\nCOM2=" + second.slaveName() + "\n");
    ::unsetenv("LUMORA_COM2");
    {
        // LUMORA_COM1 names m_pty: it wins over the file.
        Port port("COM1");
        ASSERT_TRUE(port.ok());
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(port.get(), "env", 3, &written, nullptr));
    }
    // Read after the port has closed, so the bytes also have to outlast the handle that wrote
    // them.
    EXPECT_EQ(m_pty.read(3), "env");
    {
        Port port("COM2");
        ASSERT_TRUE(port.ok());
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(port.get(), "file", 4, &written, nullptr));
    }
    // COM2 has no variable here, so the file's line is what leads to this terminal.
    EXPECT_EQ(second.read(4), "file");
}

TEST(ConsoleDevices, TheKernelsListIsRead)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::vector<dev_t> expected;
    };
    // A console's line ends in its device number as major:minor, and that is what counts, not the
    // name: 4:64 becomes makedev(4, 64). A line without a number, or with one that is not wholly
    // digits on both sides, adds nothing and does not stop the lines after it.
    const Case cases[] = {
        {"a serial console", "ttyS0                -W- (EC Np a)    4:64\n", {makedev(4, 64)}},
        {"two, one without a number",
         "tty0                 -WU (EC p  )    4:7\nnetcon0              -W- (E    )\nttyAMA0 -W- "
         "(E p a) 204:64\n",
         {makedev(4, 7), makedev(204, 64)}},
        {"a sysfs dev file", "188:0\n", {makedev(188, 0)}},
        {"nothing", "", {}},
        {"damaged numbers",
         "ttyS0 -W- (E) 4:\nttyS1 -W- (E) :65\nttyS2 -W- (E) 4:6x\nttyS3 -W- (E) x4:67\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing vectors also fixes the order, which is that of the lines in the text.
        EXPECT_EQ(win::consoleDevicesListed(c.text), c.expected);
    }
}

TEST(ConsoleDevices, TheConsoleDeviceItselfAlwaysCounts)
{
    const auto devices = win::systemConsoleDevices();
    // Device 5:1 is /dev/console on Linux. It has to be in the result whatever else this machine
    // uses as a console.
    EXPECT_NE(std::find(devices.begin(), devices.end(), makedev(5, 1)), devices.end());
}

TEST_F(CommTest, ATerminalInUseAsTheSystemConsoleIsRefusedAndLeftAlone)
{
    // A test cannot make one of its pseudo-terminals the system console: the
    // kernel's list is replaced by one that names it.
    const win::ScopedConsoleDevices consoles({m_pty.slaveDevice()});
    // Taken before the attempts, because a refusal that came after the line had been set up would
    // already have disturbed the console.
    const auto before = m_pty.slaveSettings();
    ASSERT_TRUE(before);
    const ConfigFolder config;
    config.writePorts("COM2=" + m_pty.slaveName() + "\n");
    ::unsetenv("LUMORA_COM2");
    // COM1 reaches the terminal through its variable and COM2 through the ports file; the refusal
    // has to hold on both ways.
    for (const char* name : {"COM1", "COM2"}) {
        SCOPED_TRACE(name);
        Port port(name);
        EXPECT_FALSE(port.ok());
        EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    }
    const auto after = m_pty.slaveSettings();
    ASSERT_TRUE(after);
    EXPECT_TRUE(testsupport::sameSettings(*after, *before));
    // Starts at 1, so the 0 expected below must come from the ioctl. It shows that the refused
    // opens left no exclusive mark on the terminal.
    int exclusive = 1;
    ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

TEST(ConsoleDevices, TheRealConsoleIsRefused)
{
    // The machine's own console devices, as the kernel lists them: nothing
    // is simulated here, and the refusal comes before any open.
    const ConfigFolder config;
    // An empty device means that LUMORA_COM1 is unset and the default path is used.
    struct Case {
        std::string_view name;
        std::string device;
    };
    std::vector<Case> cases;
    // Containers and some other machines have no /dev/console, so the cases are gathered from what
    // is present.
    if (::access("/dev/console", F_OK) == 0)
        cases.push_back({"/dev/console", "/dev/console"});
    struct stat st {};
    // A device node is matched by its device number, st_rdev, and not by its path. ttyS0 is tried
    // only when the kernel lists it as a console, since otherwise opening it could succeed and
    // touch a real port.
    if (::stat("/dev/ttyS0", &st) == 0) {
        const auto consoles = win::systemConsoleDevices();
        if (std::find(consoles.begin(), consoles.end(), st.st_rdev) != consoles.end())
            cases.push_back({"the default COM1, the console of this machine", ""});
    }
    if (cases.empty())
        GTEST_SKIP() << "this machine has neither /dev/console nor a serial console on /dev/ttyS0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the variable for this case alone and removes it again at the end of the pass.
        std::optional<ScopedEnv> com1;
        if (c.device.empty())
            ::unsetenv("LUMORA_COM1");
        else
            com1.emplace("LUMORA_COM1", c.device);
        Port port("COM1");
        EXPECT_FALSE(port.ok());
        EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    }
}

TEST_F(CommTest, APortAnotherProgramHoldsIsRefusedAndKeepsItsHold)
{
    // Root opens a port through TIOCEXCL; the test runs as whoever runs it,
    // and either way the port must count as in use.
    const ExclusiveHolder holder(m_pty.slaveName());
    ASSERT_TRUE(holder.ok()) << holder.error();
    // Tried twice because a refused open could itself clear the holder's mark. The first attempt
    // would still look right, and the second would then get in.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Port port;
        EXPECT_FALSE(port.ok());
        EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
        int exclusive = 0;
        // Asked through the descriptor that m_pty already has open on the slave, so the query
        // needs no open of its own.
        ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
    }
}

// A name outside COM1 to COM9, a missing device and a path that leads to an ordinary file must
// look the same to the caller: file not found.
TEST_F(CommTest, NamesThatAreNoPortFailAsAMissingDevice)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("comm_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto plain = dir / "plain.txt";
    std::ofstream(plain) << "unchanged";
    ScopedEnv com2("LUMORA_COM2", (dir / "missing").string());
    ScopedEnv com3("LUMORA_COM3", plain.string());

    struct Case {
        const char* name;
    };
    // The cases hold bare pointers into these two strings, so the strings have to live as long as
    // the loop.
    const std::string slave = m_pty.slaveName();
    const std::string plainName = plain.string();
    // The slave's own path would open as a terminal, yet it is refused, because the function takes
    // port names and not paths. COM2 and COM3 are valid names whose variables lead to no terminal.
    const Case cases[] = {{"LPT1"}, {"COM0"}, {"COM10"}, {slave.c_str()}, {plainName.c_str()},
                          {"COM2"}, {"COM3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so an error left by the case before cannot satisfy the check.
        win::SetLastError(win::ERROR_SUCCESS);
        Port port(c.name);
        EXPECT_FALSE(port.ok());
        EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    }
    // Trying COM3 or the path itself must neither truncate the file nor write to it.
    std::ifstream in(plain);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "unchanged");
    std::filesystem::remove_all(dir);
}

TEST_F(CommTest, RefusesWhatAPortCannotDo)
{
    struct Case {
        std::string_view name;
        win::DWORD disposition;
        win::DWORD flags;
    };
    // COM1 names a working terminal here, so the refusal can come only from the disposition or the
    // flags.
    const Case cases[] = {
        {"create", 1, 0},
        {"open always", 4, 0},
        {"overlapped", win::OPEN_EXISTING, win::FILE_FLAG_OVERLAPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const win::HANDLE h = win::CreateFileA("COM1", win::GENERIC_READ | win::GENERIC_WRITE, 0,
                                               nullptr, c.disposition, c.flags, nullptr);
        EXPECT_EQ(h, win::INVALID_HANDLE_VALUE);
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    }
}

// Use is judged by the device and not by the name: COM1 and COM2 lead to the same terminal, so
// holding one blocks the other.
TEST_F(CommTest, APortInUseCannotBeOpenedAgain)
{
    ScopedEnv com2("LUMORA_COM2", m_pty.slaveName());
    Port first;
    ASSERT_TRUE(first.ok());
    for (const char* name : {"COM1", "com1", "COM2"}) {
        SCOPED_TRACE(name);
        Port second(name);
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    }
    // Closing by hand frees the device before the end of the test. release() has emptied the
    // object, so its destructor does not close the handle again.
    ASSERT_TRUE(win::CloseHandle(first.release()));
    Port again("COM2");
    EXPECT_TRUE(again.ok());
}

TEST_F(CommTest, ClosingLeavesTheDeviceOpenableForOthers)
{
    // Declared outside the block because it is read both while the port is open and after it has
    // closed.
    int exclusive = 0;
    {
        Port port;
        ASSERT_TRUE(port.ok());
        ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
    }
    // The mark belongs to the terminal and not to the closed descriptor. m_pty still has the slave
    // open, so the mark would stay if closing did not clear it.
    ASSERT_EQ(::ioctl(m_pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

// Checks each setting twice: first on the terminal itself, decoded by the test's own helper, then
// through GetCommState. An error shared by both win calls would pass the second check but not the
// first.
TEST_F(CommTest, LineSettingsReadBackOnTheTerminal)
{
    struct Case {
        std::string_view name;
        win::DWORD baud;
        win::BYTE size;
        win::BYTE parity;
        win::BYTE stop;
        unsigned wantBaud;
        int wantBits;
        char wantParity;
        int wantStop;
        tcflag_t cflag; // what the terminal must hold for this case
    };
    // One and a half stop bits are expected as 2 on the terminal, which has one bit for both.
    // GetCommState tells them apart by the data bits, so it still has to return ONE5STOPBITS at
    // five bits.
    const Case cases[] = {
        {"panel line", 1200, 8, win::NOPARITY, win::ONESTOPBIT, 1200, 8, 'N', 1, CS8},
        {"two stop bits", 9600, 8, win::NOPARITY, win::TWOSTOPBITS, 9600, 8, 'N', 2, CS8 | CSTOPB},
        {"odd, seven bits", 9600, 7, win::ODDPARITY, win::TWOSTOPBITS, 9600, 7, 'O', 2,
         CS7 | PARENB | PARODD | CSTOPB},
        {"even", 19200, 8, win::EVENPARITY, win::ONESTOPBIT, 19200, 8, 'E', 1, CS8 | PARENB},
        {"mark", 2400, 8, win::MARKPARITY, win::ONESTOPBIT, 2400, 8, 'M', 1,
         CS8 | PARENB | PARODD | CMSPAR},
        {"space", 4800, 6, win::SPACEPARITY, win::ONESTOPBIT, 4800, 6, 'S', 1,
         CS6 | PARENB | CMSPAR},
        {"one and a half at five bits", 300, 5, win::NOPARITY, win::ONE5STOPBITS, 300, 5, 'N', 2,
         CS5 | CSTOPB},
        {"fast", 115200, 8, win::NOPARITY, win::ONESTOPBIT, 115200, 8, 'N', 1, CS8},
    };
    Port port;
    ASSERT_TRUE(port.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, since the line to be preserved is the one the previous case
        // left.
        const auto before = m_pty.slaveSettings();
        ASSERT_TRUE(before);
        // Asks what this kernel's pseudo-terminals can hold, so the same table works on kernels
        // that do keep parity and short characters. Either way the call is tested: as a refusal
        // here, as a success below.
        if (!PseudoTerminal::holdsControlFlags(c.cflag,
                                               CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) {
            // This kernel keeps pseudo-terminals at 8 bits without parity:
            // the setting is refused as a device refuses it, and the line
            // stays as it was.
            EXPECT_FALSE(setLine(port.get(), c.baud, c.size, c.parity, c.stop));
            EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
            const auto now = m_pty.slaveSettings();
            ASSERT_TRUE(now);
            EXPECT_EQ(now->c_cflag, before->c_cflag);
            continue;
        }
        ASSERT_TRUE(setLine(port.get(), c.baud, c.size, c.parity, c.stop));
        const auto t = m_pty.slaveSettings();
        ASSERT_TRUE(t);
        const auto line = decodeLine(*t);
        EXPECT_EQ(line.baud, c.wantBaud);
        EXPECT_EQ(line.dataBits, c.wantBits);
        EXPECT_EQ(line.parity, c.wantParity);
        EXPECT_EQ(line.stopBits, c.wantStop);
        EXPECT_TRUE(line.raw);
        EXPECT_FALSE(line.flowControl);
        EXPECT_TRUE(line.receiverOn);

        win::DCB back;
        ASSERT_TRUE(win::GetCommState(port.get(), &back));
        EXPECT_EQ(back.DCBlength, 28u);
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.ByteSize, c.size);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stop);
    }
}

TEST_F(CommTest, RefusedSettingsLeaveThePortAsItWas)
{
    struct Case {
        std::string_view name;
        win::DWORD baud;
        win::BYTE size;
        win::BYTE parity;
        win::BYTE stop;
    };
    const Case cases[] = {
        {"rate without a terminal speed", 14400, 8, win::NOPARITY, win::ONESTOPBIT},
        {"rate zero", 0, 8, win::NOPARITY, win::ONESTOPBIT},
        {"nine data bits", 9600, 9, win::NOPARITY, win::ONESTOPBIT},
        {"four data bits", 9600, 4, win::NOPARITY, win::ONESTOPBIT},
        {"parity five", 9600, 8, 5, win::ONESTOPBIT},
        {"stop bits three", 9600, 8, win::NOPARITY, 3},
        {"one and a half at eight bits", 9600, 8, win::NOPARITY, win::ONE5STOPBITS},
        {"two stop bits at five bits", 9600, 5, win::NOPARITY, win::TWOSTOPBITS},
    };
    Port port;
    ASSERT_TRUE(port.ok());
    // The starting line, 1200 baud with two stop bits, matches none of the cases, so a setting
    // applied in part would change the flags or the speed.
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::TWOSTOPBITS));
    const auto before = m_pty.slaveSettings();
    ASSERT_TRUE(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(setLine(port.get(), c.baud, c.size, c.parity, c.stop));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
        const auto now = m_pty.slaveSettings();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->c_cflag, before->c_cflag);
        EXPECT_EQ(cfgetospeed(&*now), cfgetospeed(&*before));
    }
}

// A cooked terminal would alter some of these bytes: it turns carriage returns into line feeds,
// acts on 0x03 as an interrupt, and swallows 0x11 and 0x13 as flow control. The port must have
// switched all that off.
TEST_F(CommTest, EveryByteValuePassesUnchangedBothWays)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // No interval and no multiplier, just 5000 ms in total: gaps between the bytes cannot end the
    // read, while lost bytes end it after five seconds instead of hanging the test.
    ASSERT_TRUE(setTimeouts(port.get(), 0, 0, 5000));

    win::DWORD written = 0;
    ASSERT_TRUE(win::WriteFile(port.get(), all.data(), static_cast<win::DWORD>(all.size()),
                               &written, nullptr));
    EXPECT_EQ(written, all.size());
    EXPECT_EQ(m_pty.read(all.size()), all);

    // The same 256 bytes now travel the other way, from the device's side to the port.
    ASSERT_TRUE(m_pty.write(all));
    std::string in(all.size(), '\0');
    win::DWORD got = 0;
    ASSERT_TRUE(
        win::ReadFile(port.get(), in.data(), static_cast<win::DWORD>(in.size()), &got, nullptr));
    in.resize(got);
    EXPECT_EQ(in, all);
}

// Returns the bytes that arrived, which may be fewer than count. A time-out gives the shorter or
// empty text, a failed call gives "<failed>", so the two cannot be confused in a comparison.
std::string readPort(win::HANDLE h, win::DWORD count)
{
    std::string buffer(count, '\0');
    win::DWORD got = 0;
    if (!win::ReadFile(h, buffer.data(), count, &got, nullptr))
        return "<failed>";
    buffer.resize(got);
    return buffer;
}

TEST_F(CommTest, ReadEndsAtTheIntervalBetweenBytes)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // No total limit: only the interval can end this read early.
    ASSERT_TRUE(setTimeouts(port.get(), 15, 0, 0));
    std::string got;
    {
        LateWriter writer(m_pty, "abc", "def");
        // Asks for ten bytes where three come at first. The interval is measured between bytes, so
        // it does not cut short the wait for the first one.
        got = readPort(port.get(), 10);
        writer.readerDone();
    }
    EXPECT_EQ(got, "abc");
    // Puts a total limit back, 1 * 10 + 250 = 260 ms here, so the second read also ends should
    // "def" not come.
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250));
    EXPECT_EQ(readPort(port.get(), 10), "def");
}

TEST_F(CommTest, ReadEndsAtTheTotalTimeWhenNothingArrives)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // The interval of 15 ms cannot act before a first byte has come, so with nothing sent it is
    // the total of 260 ms that ends the read.
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250));
    std::string got;
    {
        LateWriter writer(m_pty, "", "late");
        got = readPort(port.get(), 10);
        writer.readerDone();
    }
    // Running out of time is a success with zero bytes; a failure would have given "<failed>".
    EXPECT_EQ(got, "");
    // What comes after the time-out has to stay queued for the next read.
    EXPECT_EQ(readPort(port.get(), 10), "late");
}

TEST_F(CommTest, ReadEndsAtTheCount)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // Neither limit: the read can end only at its count.
    ASSERT_TRUE(setTimeouts(port.get(), 0, 0, 0));
    ASSERT_TRUE(m_pty.write("abcdef"));
    // The two bytes beyond the count must remain in the terminal's queue, not in a buffer that is
    // dropped with the call.
    EXPECT_EQ(readPort(port.get(), 4), "abcd");
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250));
    // Ten bytes are asked for and two are left, so the time limits now end the read.
    EXPECT_EQ(readPort(port.get(), 10), "ef");
}

TEST_F(CommTest, ReadWithMaximalIntervalReturnsWhatHasArrived)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // MAXDWORD as the interval with both totals at 0 is the Windows setting for a read that does
    // not wait: it returns what is queued, even if that is nothing.
    ASSERT_TRUE(setTimeouts(port.get(), win::MAXDWORD, 0, 0));
    std::string got;
    {
        LateWriter writer(m_pty, "", "late");
        got = readPort(port.get(), 10);
        writer.readerDone();
    }
    EXPECT_EQ(got, "");
}

TEST_F(CommTest, WriteEndsAtItsTimeOutWhenNobodyReads)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    // The write multiplier is 0, so the limit is a flat 100 ms. With the helper's default of 1 ms
    // per byte, the 4194304 bytes below would be allowed about 70 minutes.
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250, 0, 100));
    // Far more than the terminal holds while the test reads nothing.
    const std::string big(4 << 20, 'x');
    win::DWORD written = 0;
    ASSERT_TRUE(win::WriteFile(port.get(), big.data(), static_cast<win::DWORD>(big.size()),
                               &written, nullptr));
    // A write that runs out of time still succeeds. The count tells the caller how much went out,
    // and it has to lie strictly between nothing and everything.
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
}

TEST_F(CommTest, QueueCountsAndPurge)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    ASSERT_TRUE(m_pty.write("12345"));
    win::COMSTAT stat;
    // Starts at a value other than 0, so the 0 expected below must have been written by the call.
    win::DWORD errors = 99;
    // The terminal hands the bytes on to the slave side on its own time.
    for (int i = 0; i < 500; ++i) {
        // Polls for up to 500 * 10 ms, five seconds, and leaves as soon as the five bytes are
        // counted. If they do not come, the check after the loop fails with the last count.
        ASSERT_TRUE(win::ClearCommError(port.get(), &errors, &stat));
        if (stat.cbInQue == 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stat.cbInQue, 5u);
    EXPECT_EQ(stat.cbOutQue, 0u);
    EXPECT_EQ(errors, 0u);

    ASSERT_TRUE(win::PurgeComm(port.get(), win::PURGE_RXCLEAR | win::PURGE_TXCLEAR));
    // The error pointer may be null when only the queue counts are wanted.
    ASSERT_TRUE(win::ClearCommError(port.get(), nullptr, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
    // A flag value that PurgeComm does not take is refused and not ignored.
    EXPECT_FALSE(win::PurgeComm(port.get(), 0x10));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

TEST_F(CommTest, AnUnpluggedDeviceFailsTheWritesThatFollow)
{
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250));
    win::DWORD written = 0;
    // Shows that the port works before the device goes, so the failures below can be put down to
    // the unplugging.
    ASSERT_TRUE(win::WriteFile(port.get(), "ab", 2, &written, nullptr));
    EXPECT_EQ(m_pty.read(2), "ab");
    m_pty.unplug();
    // Repeated because the failure has to last: a write that reported success again would hide the
    // loss of the device from a caller that retries.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(win::WriteFile(port.get(), "c", 1, &written, nullptr));
        EXPECT_EQ(win::GetLastError(), win::ERROR_GEN_FAILURE);
    }
    std::string buffer(4, '\0');
    win::DWORD got = 0;
    // The read has to fail too. A success with zero bytes would look like an ordinary time-out.
    EXPECT_FALSE(win::ReadFile(port.get(), buffer.data(), 4, &got, nullptr));
    // A handle whose device is gone can still be closed, and closing it reports success.
    EXPECT_TRUE(win::CloseHandle(port.release()));
}

TEST_F(CommTest, StaleAndMadeUpHandlesAreRefused)
{
    Port port;
    ASSERT_TRUE(port.ok());
    // Keeps the value of a handle that was once valid. After the close it must be recognised as
    // stale, though it looks like any other handle.
    const win::HANDLE closed = port.release();
    ASSERT_TRUE(win::CloseHandle(closed));

    struct Case {
        std::string_view name;
        win::HANDLE handle;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"invalid value", win::INVALID_HANDLE_VALUE},
        {"closed", closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::DCB dcb;
        win::COMMTIMEOUTS to;
        win::COMSTAT stat;
        win::DWORD n = 0;
        char byte = 'x';
        // Pairs a call's name with its result, so a failure names the function as well as the
        // handle.
        struct Call {
            std::string_view name;
            win::BOOL result;
        };
        // The calls run in this order while the array is being filled. The error code read after
        // the loop is therefore the one that stands once all nine have been made, CloseHandle
        // last.
        const Call calls[] = {
            {"GetCommState", win::GetCommState(c.handle, &dcb)},
            {"SetCommState", win::SetCommState(c.handle, &dcb)},
            {"SetupComm", win::SetupComm(c.handle, 1, 1)},
            {"SetCommTimeouts", win::SetCommTimeouts(c.handle, &to)},
            {"WriteFile", win::WriteFile(c.handle, &byte, 1, &n, nullptr)},
            {"ReadFile", win::ReadFile(c.handle, &byte, 1, &n, nullptr)},
            {"PurgeComm", win::PurgeComm(c.handle, win::PURGE_TXCLEAR)},
            {"ClearCommError", win::ClearCommError(c.handle, &n, &stat)},
            {"CloseHandle", win::CloseHandle(c.handle)},
        };
        for (const Call& call : calls) {
            SCOPED_TRACE(call.name);
            EXPECT_EQ(call.result, win::FALSE);
        }
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    }
}

TEST_F(CommTest, BytesWrittenBeforeTheCloseArrive)
{
    std::string frame;
    // The alphabet repeats every 26 bytes, so a lost or doubled byte shifts the rest of the
    // pattern and shows in the comparison.
    for (int i = 0; i < 3000; ++i)
        frame.push_back(static_cast<char>('A' + i % 26));
    Port port;
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(setLine(port.get(), 1200, 8, win::NOPARITY, win::ONESTOPBIT));
    ASSERT_TRUE(setTimeouts(port.get(), 15, 1, 250));
    // Sends one byte per call, so the close below follows 3000 separate writes and not a single
    // large one.
    for (char ch : frame) {
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(port.get(), &ch, 1, &written, nullptr));
    }
    // The test has read nothing up to here. A close that discarded the terminal's queue would lose
    // the bytes still waiting in it.
    ASSERT_TRUE(win::CloseHandle(port.release()));
    EXPECT_EQ(m_pty.read(frame.size()), frame);
}

} // namespace
