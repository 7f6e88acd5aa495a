/*
 * Lets a test act as the far end of a serial line: PseudoTerminal reads and writes at the master
 * end, while the slave end can be opened by name as the device. LateWriter feeds it from a thread,
 * so it must end before its PseudoTerminal does. ExclusiveHolder locks a device from a forked
 * process, and decodeLine() and sameSettings() interpret termios values such as slaveSettings()
 * returns. ConfigFolder and ScopedEnv prepare files and environment variables and clean up in
 * their destructors.
 */
#include "tests/support/pty.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// m_master and m_slave are assigned only after the last step has passed. A failure closes what was
// opened and leaves its reason in m_error, built before close() can change errno.
PseudoTerminal::PseudoTerminal()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        m_error = std::string("posix_openpt: ") + std::strerror(errno);
        return;
    }
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        m_error = std::string("pseudo-terminal set-up: ") + std::strerror(errno);
        ::close(master);
        return;
    }
    // Kept open for the object's lifetime: on Linux a master whose slave nobody has open any more
    // reads EIO, which would end read() early. O_NONBLOCK lets fillFromSlave() find the terminal
    // full instead of hanging.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave < 0) {
        m_error = std::string("open ") + name + ": " + std::strerror(errno);
        ::close(master);
        return;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_slaveName = name;
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

// Returns fewer bytes than `count` at the limit or on an error. Data is tried before the clock, so
// a limit of 0 still collects what is waiting. With count 5 and 3 bytes in hand it asks for 2; the
// rest stays for the next call.
std::string PseudoTerminal::read(std::size_t count, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    std::string out;
    if (m_master < 0)
        return out;
    const auto deadline = Clock::now() + limit;
    char buffer[4096];
    while (out.size() < count) {
        const ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - out.size()));
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
    }
    return out;
}

// A short write drops the sent part from `bytes` and goes on with the rest. The 5 seconds apply to
// each wait for room, not to the whole call.
bool PseudoTerminal::write(std::string_view bytes)
{
    while (!bytes.empty() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return bytes.empty();
}

std::optional<termios> PseudoTerminal::slaveSettings() const
{
    termios t{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        return std::nullopt;
    return t;
}

dev_t PseudoTerminal::slaveDevice() const
{
    struct stat st {};
    if (m_slave < 0 || ::fstat(m_slave, &st) != 0)
        return 0;
    return st.st_rdev;
}

// tcsetattr() reports success when it could carry out any part of the request, so the flags are
// read back: the bits of `set` must be on and those only in `clear` off. The scratch terminal
// leaves other terminals untouched.
bool PseudoTerminal::holdsControlFlags(tcflag_t set, tcflag_t clear)
{
    PseudoTerminal scratch;
    termios t{};
    if (!scratch.ok() || ::tcgetattr(scratch.m_slave, &t) != 0)
        return false;
    t.c_cflag = (t.c_cflag & ~clear) | set;
    termios back{};
    return ::tcsetattr(scratch.m_slave, TCSANOW, &t) == 0 &&
           ::tcgetattr(scratch.m_slave, &back) == 0 && (back.c_cflag & (set | clear)) == set;
}

void PseudoTerminal::unplug()
{
    if (m_master >= 0)
        ::close(m_master);
    // Makes later reads return nothing and keeps the destructor from closing a number that may by
    // then belong to another file.
    m_master = -1;
}

std::size_t PseudoTerminal::fillFromSlave(char filler)
{
    if (m_slave < 0)
        return 0;
    // The terminal moves what it took on to the reader's side on its own
    // time and then has room again: filled until a round that waited for
    // such room found none.
    const std::string block(4096, filler);
    std::size_t total = 0;
    for (int round = 0; round < 100; ++round) {
        std::size_t added = 0;
        for (std::size_t size : {block.size(), std::size_t{1}}) {
            for (;;) {
                const ssize_t n = ::write(m_slave, block.data(), size);
                if (n > 0) {
                    added += static_cast<std::size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                break; // EAGAIN: no room now
            }
        }
        total += added;
        // An empty first round does not count, since no wait for room came before it. 100 rounds
        // with waits of up to 50 ms bound the waiting at about 5 seconds.
        if (added == 0 && round > 0)
            break;
        pollfd p{m_slave, POLLOUT, 0};
        ::poll(&p, 1, 50);
    }
    return total;
}

// The forked child opens the device, sets TIOCEXCL, reports 'y' or 'n' through `ready` and then
// holds the device until `release` closes. Meanwhile further opens by unprivileged processes fail
// with EBUSY.
ExclusiveHolder::ExclusiveHolder(const std::string& device)
{
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(release, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {ready[0], ready[1], release[0], release[1]})
            ::close(fd);
        return;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here: the parent may have threads.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char answer = (fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char byte;
        // No byte is ever sent: read() returns 0 once the write end is closed. The child closed
        // its own copy above, or it would keep itself waiting.
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {}
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    // Stored before the answer is known, so the destructor also ends a child that answered 'n' or
    // nothing.
    m_pid = pid;
    m_release = release[1];
    pollfd p{ready[0], POLLIN, 0};
    char answer = 'n';
    if (::poll(&p, 1, 5000) != 1 || ::read(ready[0], &answer, 1) != 1 || answer != 'y')
        m_error = "the holding process could not take " + device;
    ::close(ready[0]);
}

ExclusiveHolder::~ExclusiveHolder()
{
    if (m_release >= 0)
        ::close(m_release); // the process ends on the pipe's end
    if (m_pid <= 0)
        return;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        ::poll(nullptr, 0, 10);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

namespace {

std::string freshTempFolder(const char* prefix)
{
    std::string templ =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr)
        return {};
    return templ;
}

} // namespace

ConfigFolder::ConfigFolder()
    : m_path(freshTempFolder("lumora-config")), m_env("XDG_CONFIG_HOME", m_path)
{}

ConfigFolder::~ConfigFolder()
{
    std::error_code ec;
    // The overload with ec reports a failure there instead of throwing out of the destructor.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void ConfigFolder::writePorts(std::string_view text) const
{
    std::filesystem::create_directories(std::filesystem::path(m_path) / "lumora");
    std::ofstream out(std::filesystem::path(m_path) / "lumora" / "ports",
                      std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

LateWriter::LateWriter(PseudoTerminal& pty, std::string_view first, std::string later)
{
    // Written before the reader starts, so that however slow this machine is
    // `first` is on its way when the read begins.
    pty.write(first);
    m_thread = std::thread([this, &pty, later = std::move(later)] {
        std::unique_lock lock(m_mutex);
        // Ends at readerDone() or after 3 seconds. The predicate also catches a readerDone() that
        // came before the wait. The lock is dropped before write(), which can block for seconds.
        m_cv.wait_for(lock, std::chrono::seconds(3), [this] { return m_readerDone; });
        lock.unlock();
        pty.write(later);
    });
}

LateWriter::~LateWriter()
{
    // Without this the join could sit out the rest of the thread's 3 seconds.
    readerDone();
    m_thread.join();
}

void LateWriter::readerDone()
{
    std::lock_guard lock(m_mutex);
    m_readerDone = true;
    m_cv.notify_all();
}

LineSettings decodeLine(const termios& t)
{
    struct Speed {
        speed_t code;
        unsigned baud;
    };
    // A speed_t code need not equal the rate it stands for, hence the table. A speed missing from
    // it leaves s.baud at its initial value.
    static constexpr Speed kSpeeds[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    LineSettings s;
    const speed_t code = cfgetospeed(&t);
    for (const Speed& sp : kSpeeds) {
        if (sp.code == code)
            s.baud = sp.baud;
    }
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    // CMSPAR turns odd and even into mark and space: PARENB with PARODD is 'O', and 'M' once
    // CMSPAR is added.
    if (!(t.c_cflag & PARENB))
        s.parity = 'N';
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    // IXON and IXOFF do not count against raw; they show up in flowControl.
    s.raw = !(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK));
    s.flowControl = (t.c_cflag & CRTSCTS) || (t.c_iflag & (IXON | IXOFF));
    s.receiverOn = (t.c_cflag & CREAD) && (t.c_cflag & CLOCAL);
    return s;
}

// Leaves out c_cc, so settings that differ only in VMIN or VTIME compare as the same.
bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name))
{
    // Saved before setenv() replaces it. A variable that was set but empty comes back empty, not
    // unset. Two objects for the same name must end in reverse order.
    if (const char* old = std::getenv(m_name.c_str()))
        m_previous = old;
    ::setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_previous)
        ::setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

} // namespace testsupport
