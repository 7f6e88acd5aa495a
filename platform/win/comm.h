#pragma once

// The Windows communications functions on a POSIX terminal device.
//
// Port names "COM1" to "COM9" (any case) name serial devices: "/dev/ttyS0" to
// "/dev/ttyS8", unless the environment variable LUMORA_COM1 ... LUMORA_COM9
// or a line "COM1=/dev/ttyUSB0" of the user's ports file names another
// device (both read at each CreateFileA; the variable wins). Every other name
// fails as a missing device does, so a configured name never opens a path of
// its own choosing. A port is never shared: a second open, a port that
// another program holds exclusively (TIOCEXCL, also for root) and a terminal
// in use as the system console fail with ERROR_ACCESS_DENIED, as Windows
// reports a port in use, and are left exactly as they were.
//
// The line is always raw 8-bit, without echo and without flow control; only
// the baud rate, byte size, parity (and fParity, input parity checking) and
// stop bits of a DCB are applied. Its flow-control, special-character and
// limit fields are reported as they are for such a line and otherwise
// ignored. Every call is synchronous (no overlapped I/O); reads and writes
// end at the COMMTIMEOUTS as Windows defines them.
//
// Failures set the calling thread's last error (platform/win/error.h).

#include "platform/win/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace win {

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;

inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;

inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_TOGGLE = 3;

inline constexpr DWORD PURGE_TXABORT = 0x0001;
inline constexpr DWORD PURGE_RXABORT = 0x0002;
inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

inline constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Line settings, with the Windows layout: 28 bytes.
struct DCB {
    DWORD DCBlength = 0;
    DWORD BaudRate = 0;
    DWORD fBinary : 1 = 0;
    DWORD fParity : 1 = 0;
    DWORD fOutxCtsFlow : 1 = 0;
    DWORD fOutxDsrFlow : 1 = 0;
    DWORD fDtrControl : 2 = 0;
    DWORD fDsrSensitivity : 1 = 0;
    DWORD fTXContinueOnXoff : 1 = 0;
    DWORD fOutX : 1 = 0;
    DWORD fInX : 1 = 0;
    DWORD fErrorChar : 1 = 0;
    DWORD fNull : 1 = 0;
    DWORD fRtsControl : 2 = 0;
    DWORD fAbortOnError : 1 = 0;
    DWORD fDummy2 : 17 = 0;
    WORD wReserved = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 0;
    BYTE Parity = 0;
    BYTE StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;
};
static_assert(sizeof(DCB) == 28, "DCB must keep the Windows layout");

// Time-outs in milliseconds. A write of n bytes may take
// WriteTotalTimeoutMultiplier * n + WriteTotalTimeoutConstant (both 0: no
// limit). A read of n bytes ends at n bytes, when more than
// ReadIntervalTimeout passes between two bytes (0: no interval limit), or
// after ReadTotalTimeoutMultiplier * n + ReadTotalTimeoutConstant in all (both
// 0: no total limit). ReadIntervalTimeout MAXDWORD with both read totals 0
// returns at once with what has arrived.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

struct COMSTAT {
    DWORD fCtsHold : 1 = 0;
    DWORD fDsrHold : 1 = 0;
    DWORD fRlsdHold : 1 = 0;
    DWORD fXoffHold : 1 = 0;
    DWORD fXoffSent : 1 = 0;
    DWORD fEof : 1 = 0;
    DWORD fTxim : 1 = 0;
    DWORD fReserved : 25 = 0;
    DWORD cbInQue = 0;
    DWORD cbOutQue = 0;
};

// The device a port name stands for, or an empty text for a name that is no
// port. For "COMn": the variable LUMORA_COMn when set and not empty; else the
// last line "COMn=DEVICE" of $XDG_CONFIG_HOME/lumora/ports (by default
// ~/.config/lumora/ports; blanks around both sides, empty lines and lines
// starting with "#" ignored, the port's name in any case), where a DEVICE
// that is not a full path names no device and an empty one counts as no
// line; else "/dev/ttyS(n-1)".
[[nodiscard]] std::string commDevicePath(LPCSTR name);

// The device numbers of the terminals in use as the system console: those
// /proc/consoles and /sys/class/tty/console/active list, /dev/console, and
// every virtual console (/dev/tty0 included) when one of them is listed,
// since /dev/tty0 follows whichever is in front.
[[nodiscard]] std::vector<dev_t> systemConsoleDevices();

// The device numbers a text laid out as /proc/consoles gives, one console a
// line ending in "MAJOR:MINOR"; lines without one are skipped.
[[nodiscard]] std::vector<dev_t> consoleDevicesListed(std::string_view procConsoles);

// Puts a list in place of systemConsoleDevices() for the life of the object:
// a test cannot make one of its pseudo-terminals the system console. Not
// synchronised, as setCommApi() below.
class ScopedConsoleDevices {
public:
    explicit ScopedConsoleDevices(std::vector<dev_t> devices);
    ~ScopedConsoleDevices();
    ScopedConsoleDevices(const ScopedConsoleDevices&) = delete;
    ScopedConsoleDevices& operator=(const ScopedConsoleDevices&) = delete;

private:
    std::optional<std::vector<dev_t>> m_previous;
};

// A port is never shared, whatever shareMode says; security and templateFile
// are ignored; disposition must be OPEN_EXISTING; FILE_FLAG_OVERLAPPED is
// refused (ERROR_INVALID_PARAMETER).
[[nodiscard]] HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 void* security, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
BOOL GetCommState(HANDLE file, DCB* dcb);
// A setting the device refuses leaves the port as it was.
BOOL SetCommState(HANDLE file, DCB* dcb);
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue);
BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
// overlapped must be null. While the device has no room the write keeps
// trying in short steps, as a terminal tells a waiting writer only once its
// queue is nearly empty; it gives up only when its time-out has passed, and
// then succeeds with the count written so far.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               void* overlapped);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, void* overlapped);
BOOL PurgeComm(HANDLE file, DWORD flags);
// Line errors are not tracked: *errors becomes 0.
BOOL ClearCommError(HANDLE file, LPDWORD errors, COMSTAT* stat);
// Waits, bounded by the line rate, until the queued bytes have left, then
// releases the port.
BOOL CloseHandle(HANDLE object);

// The communications functions as one replaceable table. Code that opens
// ports calls through commApi(), so that a test can put failures the system
// cannot produce on demand in place of one function. Swapping is not
// synchronised: tests swap while no port operation runs.
struct CommApi {
    std::function<HANDLE(LPCSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)> CreateFileA;
    std::function<BOOL(HANDLE, DCB*)> GetCommState;
    std::function<BOOL(HANDLE, DCB*)> SetCommState;
    std::function<BOOL(HANDLE, DWORD, DWORD)> SetupComm;
    std::function<BOOL(HANDLE, COMMTIMEOUTS*)> SetCommTimeouts;
    std::function<BOOL(HANDLE, LPCVOID, DWORD, LPDWORD, void*)> WriteFile;
    std::function<BOOL(HANDLE, LPVOID, DWORD, LPDWORD, void*)> ReadFile;
    std::function<BOOL(HANDLE, DWORD)> PurgeComm;
    std::function<BOOL(HANDLE, LPDWORD, COMSTAT*)> ClearCommError;
    std::function<BOOL(HANDLE)> CloseHandle;
};

// The table of the real functions above.
[[nodiscard]] CommApi realCommApi();
// The table in use; the real functions unless a test replaced them.
[[nodiscard]] const CommApi& commApi();
// Puts a table in place and returns the one it replaces.
CommApi setCommApi(CommApi api);

// Puts a table in place for the life of the object.
class ScopedCommApi {
public:
    explicit ScopedCommApi(CommApi api) : m_previous(setCommApi(std::move(api))) {}
    ~ScopedCommApi() { setCommApi(std::move(m_previous)); }
    ScopedCommApi(const ScopedCommApi&) = delete;
    ScopedCommApi& operator=(const ScopedCommApi&) = delete;

private:
    CommApi m_previous;
};

} // namespace win
