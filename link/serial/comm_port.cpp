#include "link/serial/comm_port.h"

#include "platform/win/error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <new>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace serial {

namespace {

// Queue sizes asked for at every Open; the bufferSize argument of INIT_PORT does not change them.
constexpr win::DWORD kInputQueue = 32768;
constexpr win::DWORD kOutputQueue = 9216;

ECommError commError(std::int32_t code)
{
    // GetLastError is read here, so no other Windows call may come between the failure and this
    // one. For codes raised without a system call, such as kNotOpen, SystemError is just whatever
    // the thread had left over.
    return ECommError{code, win::GetLastError()};
}

// The diagnostics of a failed open, in code page 850 ("ã" is 0xC6).
const char* openDiagnostic(std::int32_t code)
{
    switch (code) {
    case kCreateFailed: return " Porta n\xC6o pode ser aberta";
    case kGetStateFailed: return " N\xC6o pude pegar estado da porta";
    case kSetStateFailed: return "N\xC6o pude ajustar os parametros da porta";
    case kSetupFailed: return "n\xC6o pude ajustar os buffers da porta";
    default: return nullptr;
    }
}

// Writes a diagnostic to standard output when it can go at once, and drops
// it otherwise: a full pipe must not block the program, and a pipe whose
// reader has gone must not end it with SIGPIPE, whatever the host process
// does with that signal.
void writeDiagnostic(std::string_view text)
{
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0 ||
        (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return;
    // A reader can still go before the write: the signal of this thread's
    // write is held back and then taken away, unless it was pending before.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    // What went to stdout before comes first.
    bool broken = std::fflush(stdout) != 0 && errno == EPIPE;
    if (!broken) {
        ssize_t n;
        do {
            n = ::write(STDOUT_FILENO, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
        broken = n < 0 && errno == EPIPE;
    }
    if (broken && !alreadyPending) {
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TCommPort g_port;

} // namespace

TCommPort::TCommPort() : PortName("COM1")
{
    // Windows expects DCBlength to be filled in before the structure is handed to GetCommState.
    Dcb.DCBlength = sizeof(win::DCB);
    Dcb.BaudRate = 9600;
    Dcb.ByteSize = 8;
    Dcb.Parity = win::NOPARITY;
    Dcb.StopBits = win::ONESTOPBIT;
}

TCommPort::~TCommPort()
{
    // A destructor is noexcept by default, so an ECommError leaving it would end the program
    // through std::terminate.
    try {
        Close();
    } catch (const ECommError&) {
        // Nothing is left to report to at exit.
    }
}

void TCommPort::Open()
{
    if (Opened)
        return;
    const win::DWORD baud = Dcb.BaudRate;
    const win::BYTE size = Dcb.ByteSize;
    const win::BYTE parity = Dcb.Parity;
    const win::BYTE stop = Dcb.StopBits;

    const win::CommApi& api = win::commApi();
    Handle = api.CreateFileA(PortName.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                             win::OPEN_EXISTING, 0, nullptr);
    if (Handle == win::INVALID_HANDLE_VALUE)
        throw commError(kCreateFailed);

    // The record is made after the close, as the system error it carries
    // is read then.
    auto closeAndRaise = [&](std::int32_t code) {
        api.CloseHandle(Handle);
        throw commError(code);
    };
    if (!api.GetCommState(Handle, &Dcb))
        closeAndRaise(kGetStateFailed);
    // The stored settings over the port's own state for everything else.
    Dcb.BaudRate = baud;
    Dcb.ByteSize = size;
    Dcb.Parity = parity;
    Dcb.StopBits = stop;
    if (!api.SetCommState(Handle, &Dcb))
        closeAndRaise(kSetStateFailed);
    if (!api.SetupComm(Handle, kInputQueue, kOutputQueue))
        closeAndRaise(kSetupFailed);
    Timeouts.ReadIntervalTimeout = 15;
    Timeouts.ReadTotalTimeoutMultiplier = 1;
    Timeouts.ReadTotalTimeoutConstant = 250;
    Timeouts.WriteTotalTimeoutMultiplier = 1;
    Timeouts.WriteTotalTimeoutConstant = 250;
    if (!api.SetCommTimeouts(Handle, &Timeouts))
        closeAndRaise(kTimeoutsFailed);
    Opened = true;
}

void TCommPort::Close()
{
    if (!Opened)
        return;
    if (!win::commApi().CloseHandle(Handle))
        throw commError(kCloseFailed);
    // Not reached when CloseHandle fails: the port then still counts as open, and a later Close
    // tries again.
    Opened = false;
}

// T is deduced from both the field and the value, so a setter's parameter must have exactly the
// field's type. On a closed port the value is stored unchecked, and one the driver refuses shows
// up at the next Open as kSetStateFailed rather than under the setter's own code.
template <typename T>
void TCommPort::setDcbField(T win::DCB::*field, T value, std::int32_t code)
{
    const T previous = Dcb.*field;
    Dcb.*field = value;
    if (!Opened)
        return;
    if (!win::commApi().SetCommState(Handle, &Dcb)) {
        Dcb.*field = previous;
        throw commError(code);
    }
}

void TCommPort::SetBaudRate(std::uint32_t baudRate)
{
    setDcbField(&win::DCB::BaudRate, baudRate, kBaudRateRefused);
}

void TCommPort::SetByteSize(std::uint8_t dataBits)
{
    setDcbField(&win::DCB::ByteSize, dataBits, kByteSizeRefused);
}

void TCommPort::SetParity(std::uint8_t parity)
{
    setDcbField(&win::DCB::Parity, parity, kParityRefused);
}

void TCommPort::SetStopBits(std::uint8_t stopBits)
{
    setDcbField(&win::DCB::StopBits, stopBits, kStopBitsRefused);
}

void TCommPort::SetPortName(const std::string& name)
{
    if (Opened)
        throw commError(kRenameWhileOpen);
    PortName = name;
}

void TCommPort::Write(std::string_view text)
{
    if (!Opened)
        throw commError(kNotOpen);
    text = text.substr(0, text.find('\0'));
    win::DWORD written = 0;
    // The count written is not looked at: a write its time-out ends early
    // counts as done.
    if (!win::commApi().WriteFile(Handle, text.data(), static_cast<win::DWORD>(text.size()),
                                  &written, nullptr))
        throw commError(kWriteFailed);
}

std::uint32_t TCommPort::Read(char* buffer, std::uint32_t count)
{
    if (!Opened)
        throw commError(kNotOpen);
    win::DWORD got = 0;
    if (!win::commApi().ReadFile(Handle, buffer, count, &got, nullptr))
        throw commError(kReadFailed);
    // A time-out is a success with fewer bytes, possibly none. A full buffer gets no NUL, so
    // callers must go by the returned count.
    if (got < count)
        buffer[got] = '\0';
    return got;
}

void TCommPort::PurgeOutput()
{
    if (!Opened)
        throw commError(kNotOpen);
    if (!win::commApi().PurgeComm(Handle, win::PURGE_TXCLEAR))
        throw commError(kPurgeFailed);
}

win::COMSTAT TCommPort::queueState()
{
    if (!Opened)
        throw commError(kNotOpen);
    win::DWORD errors = 0; // the line's error flags are not used
    win::COMSTAT stat{};
    // ClearCommError also resets the line's error state, so asking for a queue count is not a pure
    // query.
    if (!win::commApi().ClearCommError(Handle, &errors, &stat))
        throw commError(kClearErrorFailed);
    return stat;
}

std::uint32_t TCommPort::InputCount()
{
    return queueState().cbInQue;
}

std::uint32_t TCommPort::OutputCount()
{
    return queueState().cbOutQue;
}

TCommPort& commPort()
{
    return g_port;
}

bool INIT_PORT(const std::string& port, long baud, int dataBits, int parity, int stopBits,
               long bufferSize)
{
    TCommPort& p = g_port;
    bool result = true;
    // A refused rename or setting leaves no port open behind a false result:
    // the caller does not close after false, and an open port would refuse
    // every later rename until the program ends.
    auto orRefuse = [&](auto&& step) {
        try {
            step();
        } catch (const ECommError&) {
            result = false;
            try {
                p.Close();
            } catch (const ECommError&) {}
        }
    };

    orRefuse([&] { p.SetPortName(port); });
    if (result) {
        try {
            p.Open();
        } catch (const ECommError& e) {
            if (const char* text = openDiagnostic(e.ErrorCode))
                writeDiagnostic(text);
            result = false;
        }
    }
    // On a closed port the settings below are only stored for the next Open.
    orRefuse([&] { p.SetBaudRate(static_cast<std::uint32_t>(baud)); });
    orRefuse([&] {
        switch (static_cast<std::uint8_t>(parity)) {
        case 0: p.SetParity(win::NOPARITY); break;
        case 1: p.SetParity(win::ODDPARITY); break;
        case 2: p.SetParity(win::MARKPARITY); break;
        case 3: p.SetParity(win::EVENPARITY); break;
        default: break; // parity left as it was
        }
    });
    orRefuse([&] { p.SetByteSize(static_cast<std::uint8_t>(dataBits)); });
    orRefuse([&] {
        switch (static_cast<std::uint8_t>(stopBits)) {
        case 1: p.SetStopBits(win::ONESTOPBIT); break;
        case 2: p.SetStopBits(win::TWOSTOPBITS); break;
        default: p.SetStopBits(win::ONE5STOPBITS); break;
        }
    });
    p.BufferSize = static_cast<std::int32_t>(bufferSize);
    return result;
}

bool OUTCHR(std::string_view text)
{
    try {
        g_port.Write(text);
        return true;
    } catch (const ECommError&) {
        return false;
    }
}

void UNINT_PORT(std::string_view /*ignored*/)
{
    try {
        g_port.Close();
    } catch (const ECommError&) {
        // The port stays open; nothing is reported.
    }
}

void PURGE_PORT()
{
    try {
        g_port.PurgeOutput();
    } catch (const ECommError&) {}
}

bool ISOPEN_PORT()
{
    return g_port.isOpened();
}

std::string INCHR(long count)
{
    if (count <= 0)
        return {};
    const auto wanted = static_cast<std::uint32_t>(std::min<unsigned long>(
        static_cast<unsigned long>(count), std::numeric_limits<std::uint32_t>::max()));
    try {
        std::string buffer(wanted, '\0');
        const std::uint32_t got = g_port.Read(buffer.data(), wanted);
        buffer.resize(got);
        return buffer.substr(0, buffer.find('\0'));
    } catch (const ECommError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {}; // a count no buffer can hold reads nothing
    }
}

long INQUEUE_PORT()
{
    try {
        return static_cast<long>(g_port.InputCount());
    } catch (const ECommError&) {
        // An error looks the same as an empty queue; ISOPEN_PORT tells a closed port apart.
        return 0;
    }
}

long OUTQUEUE_PORT()
{
    try {
        return static_cast<long>(g_port.OutputCount());
    } catch (const ECommError&) {
        return 0;
    }
}

} // namespace serial
