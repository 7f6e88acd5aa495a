#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/types.h>
#include <termios.h>

// A real pseudo-terminal for tests of serial code. The test holds the master
// end; the code under test opens the slave by its name (point LUMORA_COM1 at
// slaveName() with ScopedEnv). The helper keeps one descriptor of the slave
// open itself, so the line settings and the bytes written stay readable after
// the code under test has closed its port.
namespace testsupport {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // False when no pseudo-terminal could be opened; error() says why.
    [[nodiscard]] bool ok() const { return m_master >= 0; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] const std::string& slaveName() const { return m_slaveName; }
    [[nodiscard]] int masterFd() const { return m_master; }
    // The helper's own descriptor of the slave (for ioctls on the slave side).
    [[nodiscard]] int slaveFd() const { return m_slave; }

    // What arrives from the slave side: returns as soon as `count` bytes
    // have come, or with what came when `limit` has passed.
    [[nodiscard]] std::string read(std::size_t count,
                                   std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Sends bytes that the slave side will read.
    bool write(std::string_view bytes);

    // The slave's line settings as they are now.
    [[nodiscard]] std::optional<termios> slaveSettings() const;

    // The slave's device number, as a list of the system's consoles names
    // a device; 0 when there is no terminal.
    [[nodiscard]] dev_t slaveDevice() const;

    // Whether this kernel's pseudo-terminals hold the given c_cflag bits
    // (CSIZE, PARENB, ...): some keep every pseudo-terminal at 8 data bits
    // without parity. Tried on a scratch terminal of its own.
    [[nodiscard]] static bool holdsControlFlags(tcflag_t set, tcflag_t clear);

    // Closes the master end: for whoever holds the slave the device is gone,
    // as an unplugged adapter is.
    void unplug();

    // Writes `filler` into the slave until the terminal takes no more, as a
    // writer that got ahead of a slow line leaves a device's queue; returns
    // how many bytes went in. Whoever reads the master gets them first.
    std::size_t fillFromSlave(char filler);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slaveName;
    std::string m_error;
};

// Sends bytes to the slave side in two parts: `first` before the constructor
// returns, `later` only when the test says the reader has returned
// (readerDone()), or after a generous wait if it never does. A read that ends
// at a time-out thus gets `first` alone; one that waits too long gets both.
class LateWriter {
public:
    LateWriter(PseudoTerminal& pty, std::string_view first, std::string later);
    ~LateWriter();
    LateWriter(const LateWriter&) = delete;
    LateWriter& operator=(const LateWriter&) = delete;
    void readerDone();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_readerDone = false;
    std::thread m_thread;
};

// A termios decoded into what a serial line is set to.
struct LineSettings {
    unsigned baud = 0; // 0 for a speed outside the usual table
    int dataBits = 0;
    char parity = 'N';        // N, O, E, M (mark) or S (space)
    int stopBits = 1;         // 2 also stands for 1.5 at 5 data bits
    bool raw = false;         // no input or output processing, no echo, no signals
    bool flowControl = false; // RTS/CTS or XON/XOFF
    bool receiverOn = false;  // CREAD and CLOCAL
};
[[nodiscard]] LineSettings decodeLine(const termios& t);

// Whether two terminal settings agree in every flag and both speeds.
[[nodiscard]] bool sameSettings(const termios& a, const termios& b);

// Another process that opens a terminal and holds it with TIOCEXCL until the
// object goes, as another program that has the port does.
class ExclusiveHolder {
public:
    explicit ExclusiveHolder(const std::string& device);
    ~ExclusiveHolder();
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
    // False when the process could not take the terminal; error() says why.
    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    int m_pid = -1;
    int m_release = -1;
    std::string m_error;
};

// Sets an environment variable for the life of the object and then puts back
// what was there before.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// A fresh configuration folder named by XDG_CONFIG_HOME for the life of the
// object, with the program's ports file in it; removed on the way out.
class ConfigFolder {
public:
    ConfigFolder();
    ~ConfigFolder();
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;
    [[nodiscard]] const std::string& path() const { return m_path; }
    // Writes lumora/ports with this text (replacing what was there).
    void writePorts(std::string_view text) const;

private:
    std::string m_path;
    ScopedEnv m_env;
};

} // namespace testsupport
