#include "platform/win/comm.h"

#include "platform/win/comm_line.h"
#include "platform/win/error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace win {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a write waits for room before it tries again. A byte takes 8 ms
// on the line at 1200 baud, so a device that frees room byte by byte gets
// each byte a few steps after the room appears.
constexpr milliseconds kWriteRetryStep{2};

struct Port {
    int fd = -1;
    COMMTIMEOUTS timeouts{};
    DWORD inQueue = 0;
    DWORD outQueue = 0;
};

// Handles are keys into this table, never pointers, so a stale or made-up
// handle fails with ERROR_INVALID_HANDLE instead of touching freed memory.
// The table is never destroyed: a port may still be closed by a static
// object's destructor at exit.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Port>> ports;
    std::uintptr_t next = 0x100;
};

Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

std::shared_ptr<Port> findPort(HANDLE handle)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.ports.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == r.ports.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL failErrno(int err)
{
    setLastErrorFromErrno(err);
    return FALSE;
}

void waitUntil(Clock::time_point deadline, bool limited, int fd, short events, int* pollResult,
               short* revents)
{
    int timeout = -1;
    if (limited) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    pollfd p{fd, events, 0};
    *pollResult = ::poll(&p, 1, timeout);
    *revents = p.revents;
}

// Waits until the bytes already queued have left, for at most their time on
// the line and a margin; what is still queued then is discarded, so that the
// kernel's own close does not wait for it either.
void drainBounded(int fd)
{
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return; // a device that is gone keeps nothing to wait for
    termios t{};
    DWORD baud = 0;
    int bits = 10;
    if (::tcgetattr(fd, &t) == 0) {
        const DCB line = dcbFromTermios(t);
        baud = line.BaudRate;
        // Start bit, data, parity, stop bits (one and a half counted as two).
        bits = 1 + line.ByteSize + (line.Parity != NOPARITY ? 1 : 0) +
               (line.StopBits == ONESTOPBIT ? 1 : 2);
    }
    if (baud == 0)
        baud = 50;
    // The bytes in the queue plus a transmitter FIFO, a quarter more, and half a second.
    const long long lineMs = (static_cast<long long>(queued) + 64) * bits * 1000 / baud;
    const milliseconds limit(lineMs + lineMs / 4 + 500);

    auto drained = std::async(std::launch::async, [fd] { return ::tcdrain(fd); });
    if (drained.wait_for(limit) != std::future_status::ready)
        ::tcflush(fd, TCOFLUSH); // ends the tcdrain above
    drained.wait();
}

constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Takes the first line off `rest` and returns it without its line break
// and the blanks around it.
std::string_view takeLine(std::string_view& rest)
{
    const auto end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

// The digit of "COM1" ... "COM9" in any case, or 0 for a text that is no port.
char portDigit(std::string_view name)
{
    if (name.size() != 4 || (name[0] != 'C' && name[0] != 'c') ||
        (name[1] != 'O' && name[1] != 'o') || (name[2] != 'M' && name[2] != 'm') || name[3] < '1' ||
        name[3] > '9')
        return 0;
    return name[3];
}

// The ports file holds nine short lines, the kernel's console lists less.
constexpr std::size_t kSmallFileLimit = 64 * 1024;

std::string portsFilePath()
{
    // A configuration folder named by a relative path is ignored, as the
    // desktop's base-directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/lumora/ports";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/lumora/ports";
    return {};
}

// The text of a small file, empty when there is none. Only a regular file is
// read (the kernel's own files are regular too), so a FIFO or a device put in
// its place cannot block the open; at most kSmallFileLimit bytes.
std::string smallFileText(const std::string& path)
{
    if (path.empty())
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        while (text.size() < kSmallFileLimit) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

// What the ports file says for COMdigit: nothing (no file, no line), or the
// value of its last line "COMn=..." for the port.
std::optional<std::string> portsFileEntry(char digit)
{
    const std::string text = smallFileText(portsFilePath());
    std::optional<std::string> found;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::string_view line = takeLine(rest);
        if (line.empty() || line[0] == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || portDigit(trimmed(line.substr(0, equals))) != digit)
            continue;
        found = std::string(trimmed(line.substr(equals + 1)));
    }
    return found;
}

} // namespace

std::string commDevicePath(LPCSTR name)
{
    if (name == nullptr)
        return {};
    const char digit = portDigit(name);
    if (digit == 0)
        return {};
    const std::string variable = std::string("LUMORA_COM") + digit;
    if (const char* device = std::getenv(variable.c_str()); device != nullptr && *device != '\0')
        return device;
    if (const auto entry = portsFileEntry(digit); entry && !entry->empty()) {
        // Only a device named by its full path; anything else names none, so
        // a mistyped line fails the open rather than reaching the default.
        if ((*entry)[0] != '/')
            return {};
        return *entry;
    }
    return std::string("/dev/ttyS") + char(digit - 1);
}

std::vector<dev_t> consoleDevicesListed(std::string_view procConsoles)
{
    std::vector<dev_t> devices;
    std::string_view rest = procConsoles;
    while (!rest.empty()) {
        const std::string_view line = takeLine(rest);
        // The device number, when the console has one, ends the line: "4:64".
        const auto space = line.find_last_of(kBlanks);
        const std::string_view last =
            space == std::string_view::npos ? line : line.substr(space + 1);
        unsigned majorNumber = 0;
        unsigned minorNumber = 0;
        const auto colon = last.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == last.size())
            continue;
        const auto* majorEnd = last.data() + colon;
        const auto* minorEnd = last.data() + last.size();
        const auto m1 = std::from_chars(last.data(), majorEnd, majorNumber);
        const auto m2 = std::from_chars(majorEnd + 1, minorEnd, minorNumber);
        if (m1.ec != std::errc() || m1.ptr != majorEnd || m2.ec != std::errc() ||
            m2.ptr != minorEnd)
            continue;
        devices.push_back(makedev(majorNumber, minorNumber));
    }
    return devices;
}

namespace {

// The devices /sys/class/tty/console/active names ("tty0 ttyS0"), each by
// the number in /sys/class/tty/NAME/dev ("4:64").
std::vector<dev_t> activeConsoleDevices()
{
    std::vector<dev_t> devices;
    const std::string names = smallFileText("/sys/class/tty/console/active");
    std::string_view rest(names);
    while (!rest.empty()) {
        const auto first = rest.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            break;
        rest.remove_prefix(first);
        const auto end = rest.find_first_of(" \t\r\n");
        const std::string name(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        if (name.find('/') != std::string::npos || name == "." || name == "..")
            continue;
        const auto listed = consoleDevicesListed(smallFileText("/sys/class/tty/" + name + "/dev"));
        devices.insert(devices.end(), listed.begin(), listed.end());
    }
    return devices;
}

constexpr unsigned kVirtualConsoleMajor = 4;
constexpr unsigned kVirtualConsoleLast = 63; // minors 1 to 63; 0 is /dev/tty0

std::optional<std::vector<dev_t>>& consoleDevicesOverride()
{
    static auto* devices = new std::optional<std::vector<dev_t>>;
    return *devices;
}

} // namespace

std::vector<dev_t> systemConsoleDevices()
{
    if (const auto& given = consoleDevicesOverride())
        return *given;
    std::vector<dev_t> devices = consoleDevicesListed(smallFileText("/proc/consoles"));
    const auto active = activeConsoleDevices();
    devices.insert(devices.end(), active.begin(), active.end());
    // /dev/tty0 is whichever virtual console is in front: when one of them
    // is the console, each may be.
    const bool virtualConsole = std::any_of(devices.begin(), devices.end(), [](dev_t d) {
        return major(d) == kVirtualConsoleMajor && minor(d) <= kVirtualConsoleLast;
    });
    if (virtualConsole) {
        for (unsigned m = 0; m <= kVirtualConsoleLast; ++m)
            devices.push_back(makedev(kVirtualConsoleMajor, m));
    }
    devices.push_back(makedev(5, 1)); // /dev/console
    return devices;
}

ScopedConsoleDevices::ScopedConsoleDevices(std::vector<dev_t> devices)
    : m_previous(std::move(consoleDevicesOverride()))
{
    consoleDevicesOverride() = std::move(devices);
}

ScopedConsoleDevices::~ScopedConsoleDevices()
{
    consoleDevicesOverride() = std::move(m_previous);
}

namespace {

bool isSystemConsole(const struct stat& st, const std::vector<dev_t>& consoles)
{
    return S_ISCHR(st.st_mode) &&
           std::find(consoles.begin(), consoles.end(), st.st_rdev) != consoles.end();
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, void* /*security*/,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE /*templateFile*/)
{
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = commDevicePath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A port can only be opened as it exists, and only synchronously.
    if (creationDisposition != OPEN_EXISTING || (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int access = O_RDONLY;
    if ((desiredAccess & GENERIC_READ) && (desiredAccess & GENERIC_WRITE))
        access = O_RDWR;
    else if (desiredAccess & GENERIC_WRITE)
        access = O_WRONLY;

    // The system console is never taken over: its settings and its output
    // belong to the system. Checked before the open, which already raises
    // the modem lines of a real port, and again on the device opened. The
    // console list is read from /proc and /sys once for both checks.
    const std::vector<dev_t> consoles = systemConsoleDevices();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && isSystemConsole(st, consoles)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }

    // Non-blocking, so that the open does not wait for a carrier and the
    // reads and writes can keep their time-outs.
    const int fd = ::open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: another program holds the port with TIOCEXCL. EIO: a
        // serial device node without its hardware, a missing port.
        const int err = errno;
        setLastErrorFromErrno(err == EIO ? ENXIO : err);
        return INVALID_HANDLE_VALUE;
    }
    auto refuse = [fd](DWORD error) {
        ::close(fd);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    };
    if (::fstat(fd, &st) != 0)
        return refuse(errorFromErrno(errno));
    if (isSystemConsole(st, consoles))
        return refuse(ERROR_ACCESS_DENIED);
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return refuse(ERROR_FILE_NOT_FOUND); // not a serial device at all
    // Ports are never shared. The lock keeps out every other copy of this
    // program, and holds within this process too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        return refuse(errorFromErrno(err == EWOULDBLOCK ? EBUSY : err)); // held: the port is in use
    }
    // TIOCEXCL keeps other programs out, but root opens a port through it:
    // a port another program holds that way is in use, and its hold is left
    // alone.
    if (int held = 0; ::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0)
        return refuse(ERROR_ACCESS_DENIED);
    if (::ioctl(fd, TIOCEXCL) != 0)
        return refuse(errorFromErrno(errno));

    auto port = std::make_shared<Port>();
    port->fd = fd;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uintptr_t key = r.next;
    r.next += 4;
    r.ports.emplace(key, std::move(port));
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(key);
}

BOOL GetCommState(HANDLE file, DCB* dcb)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (dcb == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    termios t{};
    if (::tcgetattr(port->fd, &t) != 0)
        return failErrno(errno);

    *dcb = dcbFromTermios(t);
    return TRUE;
}

BOOL SetCommState(HANDLE file, DCB* dcb)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (dcb == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    termios before{};
    if (::tcgetattr(port->fd, &before) != 0)
        return failErrno(errno);
    termios wanted = before;
    if (const DWORD error = termiosFromDcb(*dcb, &wanted); error != ERROR_SUCCESS)
        return fail(error);
    if (::tcsetattr(port->fd, TCSANOW, &wanted) != 0) {
        const int err = errno;
        ::tcsetattr(port->fd, TCSANOW, &before);
        return failErrno(err);
    }
    // tcsetattr succeeds when any part was taken; a device that could not
    // take all of it gets its previous settings back.
    termios now{};
    if (::tcgetattr(port->fd, &now) != 0)
        return failErrno(errno);
    if ((now.c_cflag & kLineControlBits) != (wanted.c_cflag & kLineControlBits) ||
        cfgetospeed(&now) != cfgetospeed(&wanted) || cfgetispeed(&now) != cfgetispeed(&wanted)) {
        ::tcsetattr(port->fd, TCSANOW, &before);
        return fail(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
}

BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    // The kernel's queues have their own sizes; the request is only kept.
    port->inQueue = inQueue;
    port->outQueue = outQueue;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (timeouts == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    // Windows refuses this one combination.
    if (timeouts->ReadIntervalTimeout == MAXDWORD &&
        timeouts->ReadTotalTimeoutMultiplier == MAXDWORD &&
        timeouts->ReadTotalTimeoutConstant == MAXDWORD)
        return fail(ERROR_INVALID_PARAMETER);
    port->timeouts = *timeouts;
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (timeouts == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    *timeouts = port->timeouts;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               void* overlapped)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (overlapped != nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (buffer == nullptr && bytesToWrite > 0)
        return fail(ERROR_NOACCESS);

    const COMMTIMEOUTS& to = port->timeouts;
    const unsigned long long total =
        static_cast<unsigned long long>(to.WriteTotalTimeoutMultiplier) * bytesToWrite +
        to.WriteTotalTimeoutConstant;
    const bool limited = total != 0;
    const auto deadline = Clock::now() + milliseconds(limited ? total : 0);

    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    bool hungUp = false;
    // A wait that reported room which the next write did not find: the
    // waits that follow only sleep, or they would come back at once.
    bool roomNotFound = false;
    while (done < bytesToWrite) {
        const ssize_t n = ::write(port->fd, bytes + done, bytesToWrite - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            roomNotFound = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return failErrno(errno);
        // An unplugged device may still report a full queue for a moment
        // after it hung up: it will never drain.
        if (hungUp)
            return failErrno(EIO);
        // Given up only once the time-out has passed, after a last try.
        const auto now = Clock::now();
        if (limited && now >= deadline)
            break;
        // A terminal wakes a waiting writer only once fewer than 256 bytes
        // are queued, not when some room frees, and a device queue of 4 KiB
        // drains for seconds at a slow rate: a single wait for that wake-up
        // would outlast the time-out while the line takes bytes. So the wait
        // is in short steps, each followed by another try.
        milliseconds step = kWriteRetryStep;
        if (limited)
            step = std::min(step, std::chrono::ceil<milliseconds>(deadline - now));
        pollfd p{port->fd, static_cast<short>(roomNotFound ? 0 : POLLOUT), 0};
        const int result = ::poll(&p, 1, static_cast<int>(step.count()));
        if (result < 0 && errno != EINTR)
            return failErrno(errno);
        if (result > 0) {
            hungUp = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            roomNotFound = (p.revents & POLLOUT) != 0;
        }
    }
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, void* overlapped)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (overlapped != nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (buffer == nullptr && bytesToRead > 0)
        return fail(ERROR_NOACCESS);

    const COMMTIMEOUTS& to = port->timeouts;
    const bool intervalMax = to.ReadIntervalTimeout == MAXDWORD;
    // MAXDWORD interval with no totals: what has arrived, at once.
    const bool immediate =
        intervalMax && to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
    // MAXDWORD interval and multiplier: wait up to the constant for a first
    // byte, then return what has arrived.
    const bool firstByte = intervalMax && to.ReadTotalTimeoutMultiplier == MAXDWORD;
    unsigned long long total =
        firstByte ? to.ReadTotalTimeoutConstant
                  : static_cast<unsigned long long>(to.ReadTotalTimeoutMultiplier) * bytesToRead +
                        to.ReadTotalTimeoutConstant;
    const bool totalLimited = total != 0;
    const auto start = Clock::now();
    const auto totalDeadline = start + milliseconds(total);
    const bool intervalLimited = to.ReadIntervalTimeout != 0 && !intervalMax;
    const milliseconds interval(to.ReadIntervalTimeout);

    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD got = 0;
    auto lastByte = start;
    bool hungUp = false;
    while (got < bytesToRead) {
        const ssize_t n = ::read(port->fd, bytes + got, bytesToRead - got);
        if (n > 0) {
            got += static_cast<DWORD>(n);
            lastByte = Clock::now();
            continue;
        }
        // A raw line without data reports EAGAIN; an end of file is a
        // device that hung up.
        if (n == 0)
            return failErrno(EIO);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return failErrno(errno);
        if (hungUp)
            return failErrno(EIO);
        if (immediate || (firstByte && got > 0))
            break;
        // The nearer of the two limits: the total, and the interval once a
        // byte has arrived.
        bool limited = totalLimited;
        auto deadline = totalDeadline;
        if (intervalLimited && got > 0) {
            const auto intervalEnd = lastByte + interval;
            if (!limited || intervalEnd < deadline)
                deadline = intervalEnd;
            limited = true;
        }
        int result;
        short revents;
        waitUntil(deadline, limited, port->fd, POLLIN, &result, &revents);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return failErrno(errno);
        if (result == 0)
            break; // a read time-out
        hungUp = (revents & POLLIN) == 0 && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    if (bytesRead != nullptr)
        *bytesRead = got;
    return TRUE;
}

BOOL PurgeComm(HANDLE file, DWORD flags)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if ((flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) != 0)
        return fail(ERROR_INVALID_PARAMETER);
    // Every call is synchronous, so there is never an operation to abort.
    const bool tx = (flags & PURGE_TXCLEAR) != 0;
    const bool rx = (flags & PURGE_RXCLEAR) != 0;
    if ((tx || rx) && ::tcflush(port->fd, tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH) != 0)
        return failErrno(errno);
    return TRUE;
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, COMSTAT* stat)
{
    const auto port = findPort(file);
    if (!port)
        return FALSE;
    if (errors != nullptr)
        *errors = 0;
    if (stat == nullptr)
        return TRUE;
    int in = 0;
    int out = 0;
    if (::ioctl(port->fd, TIOCINQ, &in) != 0 || ::ioctl(port->fd, TIOCOUTQ, &out) != 0)
        return failErrno(errno);
    *stat = COMSTAT{};
    stat->cbInQue = static_cast<DWORD>(std::max(in, 0));
    stat->cbOutQue = static_cast<DWORD>(std::max(out, 0));
    return TRUE;
}

BOOL CloseHandle(HANDLE object)
{
    std::shared_ptr<Port> port;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.ports.find(reinterpret_cast<std::uintptr_t>(object));
        if (it == r.ports.end())
            return fail(ERROR_INVALID_HANDLE);
        port = std::move(it->second);
        r.ports.erase(it);
    }
    drainBounded(port->fd);
    // The exclusive flag outlives this descriptor while anyone else keeps
    // the device open; the next open of this port must not meet it. The hold
    // is this handle's own: a port that another held was never opened.
    ::ioctl(port->fd, TIOCNXCL);
    // Linux releases the descriptor (and the lock) even when close reports
    // an error, so the port is released in any case.
    ::close(port->fd);
    return TRUE;
}

CommApi realCommApi()
{
    CommApi api;
    api.CreateFileA = &CreateFileA;
    api.GetCommState = &GetCommState;
    api.SetCommState = &SetCommState;
    api.SetupComm = &SetupComm;
    api.SetCommTimeouts = &SetCommTimeouts;
    api.WriteFile = &WriteFile;
    api.ReadFile = &ReadFile;
    api.PurgeComm = &PurgeComm;
    api.ClearCommError = &ClearCommError;
    api.CloseHandle = &CloseHandle;
    return api;
}

namespace {
// Never destroyed, for the same reason as the registry.
CommApi& activeApi()
{
    static auto* api = new CommApi(realCommApi());
    return *api;
}
} // namespace

const CommApi& commApi()
{
    return activeApi();
}

CommApi setCommApi(CommApi api)
{
    CommApi previous = std::move(activeApi());
    activeApi() = std::move(api);
    return previous;
}

} // namespace win
