#pragma once

#include <chrono>
#include <string_view>

namespace net {

// Starts the socket layer. POSIX sockets need no start, so this does nothing;
// it exists so that callers keep the same order of steps on every system.
void startup();

// One TCP client connection over IPv4, send only.
//
// A TcpConnection always exists, also when its connect failed: it then holds
// the error code and no socket, and every later send fails. The object owns
// its socket and closes it when destroyed; it can be moved, never copied.
//
// Error codes: 0 when the last operation succeeded; 2 when the connection
// could not be made (refused, unreachable, or no answer within the connect
// limit); otherwise the system's error number (errno), also when no socket
// could be made, and EINVAL for an address that is not a dotted IPv4 address
// or a port outside 1..65535.
//
// A connect gives up after kConnectLimit: left to Linux, a peer that never
// answers holds the program's only thread for over two minutes of SYN
// retries, where the system the program was first written for gives up after
// about 21 seconds. A send waits as long as the system's own TCP time-outs
// let it.
class TcpConnection {
public:
    // Connection failures reported by the system while connecting.
    static constexpr int kConnectFailed = 2;
    // The largest chunk handed to the system in one send.
    static constexpr long kChunkSize = 1400;
    // How long a connect waits for the peer's answer.
    static constexpr std::chrono::milliseconds kConnectLimit{21000};

    // Test seam: the connect limit from now on (kConnectLimit restores it).
    static void setConnectLimitForTests(std::chrono::milliseconds limit);

    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;

    // Makes an IPv4 stream socket with keep-alive on and connects it.
    // `address` must be a dotted IPv4 address ("192.168.0.10"); names and
    // short forms ("localhost", "127.1") are refused, never looked up.
    [[nodiscard]] static TcpConnection connectTo(std::string_view address, int port);

    // Sends the whole text in order, in chunks of at most kChunkSize bytes,
    // each once the socket takes data; a chunk taken only in part is followed
    // by its rest. Returns the text's length when all of it was taken, else -1
    // (also for an empty text). byteCount() is then the bytes sent in all,
    // also after a failure. A peer that closed or reset the connection makes
    // the send fail; it never raises a signal.
    [[nodiscard]] long sendAll(std::string_view text);

    [[nodiscard]] int errorCode() const { return m_error; }
    [[nodiscard]] long byteCount() const { return m_count; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // The socket, for waiting on it (poll); -1 when there is none.
    [[nodiscard]] int descriptor() const { return m_fd; }

    // Shuts the connection down in both directions and closes the socket;
    // does nothing when there is none.
    void close();

private:
    int m_fd = -1;
    int m_error = 0;
    long m_count = 0;
};

} // namespace net
