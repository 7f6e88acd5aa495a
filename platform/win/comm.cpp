#include "platform/win/comm.h"

#include "platform/win/error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace win {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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

struct Speed {
    DWORD baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool speedCode(DWORD baud, speed_t* code)
{
    for (const Speed& s : kSpeeds) {
        if (s.baud == baud) {
            *code = s.code;
            return true;
        }
    }
    return false;
}

DWORD baudOf(speed_t code)
{
    for (const Speed& s : kSpeeds) {
        if (s.code == code)
            return s.baud;
    }
    return 0;
}

constexpr tcflag_t kLineBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// Turns *t into a raw line with the DCB's settings; gives the Windows error
// for a DCB that names a setting no serial line has, leaving *t alone.
DWORD termiosFor(const DCB& dcb, termios* t)
{
    speed_t speed;
    if (!speedCode(dcb.BaudRate, &speed))
        return ERROR_INVALID_PARAMETER;
    tcflag_t size;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return ERROR_INVALID_PARAMETER;
    }
    tcflag_t parity;
    switch (dcb.Parity) {
    case NOPARITY: parity = 0; break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
    case MARKPARITY: parity = PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: parity = PARENB | CMSPAR; break;
    default: return ERROR_INVALID_PARAMETER;
    }
    tcflag_t stop;
    switch (dcb.StopBits) {
    case ONESTOPBIT:
        stop = 0;
        break;
    case ONE5STOPBITS:
        // Windows allows one and a half stop bits only with 5 data bits; a
        // UART sends 1.5 stop bits when asked for two at that size.
        if (dcb.ByteSize != 5)
            return ERROR_INVALID_PARAMETER;
        stop = CSTOPB;
        break;
    case TWOSTOPBITS:
        if (dcb.ByteSize == 5)
            return ERROR_INVALID_PARAMETER;
        stop = CSTOPB;
        break;
    default:
        return ERROR_INVALID_PARAMETER;
    }

    cfmakeraw(t);
    t->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR);
    if (dcb.fParity && parity != 0)
        t->c_iflag |= INPCK;
    t->c_cflag &= ~(kLineBits | CRTSCTS);
    t->c_cflag |= size | parity | stop | CLOCAL | CREAD;
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
    return ERROR_SUCCESS;
}

void waitUntil(Clock::time_point deadline, bool limited, int fd, short events, int* pollResult, short* revents)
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
        baud = baudOf(cfgetospeed(&t));
        const tcflag_t size = t.c_cflag & CSIZE;
        bits = 1 + (size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8) + ((t.c_cflag & PARENB) ? 1 : 0) +
               ((t.c_cflag & CSTOPB) ? 2 : 1);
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

} // namespace

std::string commDevicePath(LPCSTR name)
{
    if (name == nullptr)
        return {};
    const std::string_view n(name);
    if (n.size() != 4 || (n[0] != 'C' && n[0] != 'c') || (n[1] != 'O' && n[1] != 'o') || (n[2] != 'M' && n[2] != 'm') ||
        n[3] < '1' || n[3] > '9')
        return {};
    const std::string variable = std::string("LUMORA_COM") + n[3];
    if (const char* device = std::getenv(variable.c_str()); device != nullptr && *device != '\0')
        return device;
    return std::string("/dev/ttyS") + char(n[3] - 1);
}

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
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return refuse(ERROR_FILE_NOT_FOUND); // not a serial device at all
    // Ports are never shared. TIOCEXCL keeps other programs out but does not
    // hold for root; the lock does, and also holds within this process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        return refuse(errorFromErrno(err == EWOULDBLOCK ? EBUSY : err)); // held: the port is in use
    }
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

    DCB d;
    d.DCBlength = sizeof(DCB);
    d.BaudRate = baudOf(cfgetospeed(&t));
    d.fBinary = 1;
    d.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    switch (t.c_cflag & CSIZE) {
    case CS5: d.ByteSize = 5; break;
    case CS6: d.ByteSize = 6; break;
    case CS7: d.ByteSize = 7; break;
    default: d.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        d.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        d.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        d.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    if (!(t.c_cflag & CSTOPB))
        d.StopBits = ONESTOPBIT;
    else
        d.StopBits = d.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    d.XonChar = static_cast<char>(t.c_cc[VSTART]);
    d.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    *dcb = d;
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
    if (const DWORD error = termiosFor(*dcb, &wanted); error != ERROR_SUCCESS)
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
    if ((now.c_cflag & kLineBits) != (wanted.c_cflag & kLineBits) || cfgetospeed(&now) != cfgetospeed(&wanted) ||
        cfgetispeed(&now) != cfgetispeed(&wanted)) {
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
    if (timeouts->ReadIntervalTimeout == MAXDWORD && timeouts->ReadTotalTimeoutMultiplier == MAXDWORD &&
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

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, void* overlapped)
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
        static_cast<unsigned long long>(to.WriteTotalTimeoutMultiplier) * bytesToWrite + to.WriteTotalTimeoutConstant;
    const bool limited = total != 0;
    const auto deadline = Clock::now() + milliseconds(limited ? total : 0);

    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    bool hungUp = false;
    while (done < bytesToWrite) {
        const ssize_t n = ::write(port->fd, bytes + done, bytesToWrite - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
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
        int result;
        short revents;
        waitUntil(deadline, limited, port->fd, POLLOUT, &result, &revents);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return failErrno(errno);
        if (result == 0)
            break; // the write time-out: what was written counts as done
        hungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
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
    const bool immediate = intervalMax && to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
    // MAXDWORD interval and multiplier: wait up to the constant for a first
    // byte, then return what has arrived.
    const bool firstByte = intervalMax && to.ReadTotalTimeoutMultiplier == MAXDWORD;
    unsigned long long total = firstByte ? to.ReadTotalTimeoutConstant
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
    // the device open; the next open of this port must not meet it.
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
