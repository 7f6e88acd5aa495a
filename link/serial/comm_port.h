#pragma once

// The serial-port driver: the one TCommPort of the program and the
// functions through which the program uses it.
//
// TCommPort raises an ECommError on every failure; the callable functions
// below catch them all, so no failure of a port ends the program. The port
// is reached only through win::commApi(), the replaceable table of the
// Windows communications functions.

#include "platform/win/comm.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace serial {

// The driver's error codes, the values of ECommError::ErrorCode, named so
// that a caller compares by name. 2 and 13 are never raised.
inline constexpr std::int32_t kBaudRateRefused = 1; // SetBaudRate: SetCommState refused it
inline constexpr std::int32_t kUnusedCode2 = 2;
inline constexpr std::int32_t kStopBitsRefused = 3; // SetStopBits: SetCommState refused them
inline constexpr std::int32_t kParityRefused = 4;   // SetParity: SetCommState refused it
inline constexpr std::int32_t kByteSizeRefused = 5; // SetByteSize: SetCommState refused it
inline constexpr std::int32_t kRenameWhileOpen = 6; // SetPortName on an open port
inline constexpr std::int32_t kNotOpen = 7; // Write, Read, PurgeOutput, the counts: port closed
inline constexpr std::int32_t kCreateFailed = 8; // Open: CreateFileA failed
inline constexpr std::int32_t kWriteFailed = 9;  // Write: WriteFile failed
inline constexpr std::int32_t kReadFailed = 10;  // Read: ReadFile failed
inline constexpr std::int32_t kCloseFailed = 11; // Close: CloseHandle failed
inline constexpr std::int32_t kPurgeFailed = 12; // PurgeOutput: PurgeComm failed
inline constexpr std::int32_t kUnusedCode13 = 13;
inline constexpr std::int32_t kGetStateFailed = 14; // Open: GetCommState failed
inline constexpr std::int32_t kSetStateFailed = 15; // Open: SetCommState failed
inline constexpr std::int32_t kSetupFailed = 16;    // Open: SetupComm failed
inline constexpr std::int32_t kTimeoutsFailed = 17; // Open: SetCommTimeouts failed
inline constexpr std::int32_t kClearErrorFailed =
    18; // InputCount, OutputCount: ClearCommError failed

// What a driver operation raises: the driver's code (above) and the calling
// thread's last system error when the record was made.
struct ECommError {
    std::int32_t ErrorCode = 0;
    std::uint32_t SystemError = 0;
};

// A serial port: its name, its line settings and, while open, its handle.
// Settings given while the port is closed are kept for the next Open; given
// while it is open, they are applied at once. Exactly one instance exists
// (commPort()); it lives from start-up to exit and closes a port still open.
class TCommPort {
public:
    TCommPort();
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    void Open();
    void Close();
    void SetBaudRate(std::uint32_t baudRate);
    void SetByteSize(std::uint8_t dataBits);
    void SetParity(std::uint8_t parity);
    void SetStopBits(std::uint8_t stopBits);
    void SetPortName(const std::string& name);
    // Writes the bytes up to the first NUL, in one WriteFile call.
    void Write(std::string_view text);
    // Reads up to count bytes into buffer (count bytes long); fewer are
    // followed by a NUL.
    [[nodiscard]] std::uint32_t Read(char* buffer, std::uint32_t count);
    void PurgeOutput();
    [[nodiscard]] std::uint32_t InputCount();
    [[nodiscard]] std::uint32_t OutputCount();

    [[nodiscard]] std::int32_t bufferSize() const { return BufferSize; }
    [[nodiscard]] bool isOpened() const { return Opened; }
    [[nodiscard]] const win::COMMTIMEOUTS& timeouts() const { return Timeouts; }
    [[nodiscard]] const std::string& portName() const { return PortName; }
    [[nodiscard]] const win::DCB& dcb() const { return Dcb; }
    [[nodiscard]] win::HANDLE handle() const { return Handle; }

private:
    friend bool INIT_PORT(const std::string&, long, int, int, int, long);

    // Sets Dcb.*field, applying the whole Dcb at once when the port is open;
    // a refusal puts the previous value back and raises `code`.
    template <typename T>
    void setDcbField(T win::DCB::*field, T value, std::int32_t code);
    // The queue counts of the open port (codes 7, 18).
    [[nodiscard]] win::COMSTAT queueState();

    std::int32_t BufferSize = 0;
    bool Opened = false;
    win::COMMTIMEOUTS Timeouts{};
    std::string PortName;
    win::DCB Dcb{};
    win::HANDLE Handle = nullptr;
};

// The program's one port.
[[nodiscard]] TCommPort& commPort();

// Names, opens and sets up the port. True when it is open. When Open fails
// one of four texts goes to standard output (code page 850, no line break)
// when it can be written at once; one that cannot (a full pipe, a pipe whose
// reader has gone) is dropped, and no signal is raised. The settings are
// still kept for the next open. A refused rename or
// setting closes the port again.
[[nodiscard]] bool INIT_PORT(const std::string& port, long baud, int dataBits, int parity,
                             int stopBits, long bufferSize);
// Writes the text (up to its first NUL). True when the write succeeded.
bool OUTCHR(std::string_view text);
// Closes the port; the argument is not used.
void UNINT_PORT(std::string_view ignored = {});
// Discards what waits in the output queue, unsent.
void PURGE_PORT();
[[nodiscard]] bool ISOPEN_PORT();
// Up to count bytes that arrived, ending at the first NUL among them; empty
// for a count of 0 or less and after an error.
[[nodiscard]] std::string INCHR(long count);
// The bytes waiting in the input / output queue; 0 after an error.
[[nodiscard]] long INQUEUE_PORT();
[[nodiscard]] long OUTQUEUE_PORT();

} // namespace serial
