#include "platform/net/tcp_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace net {

namespace {

// Waits, without a time limit, until the socket takes data or reports an
// error; the send that follows tells which. Returns 0 or an errno value.
int waitWritable(int fd)
{
    pollfd p{};
    p.fd = fd;
    p.events = POLLOUT;
    for (;;) {
        const int n = ::poll(&p, 1, -1);
        if (n > 0)
            return 0;
        if (n < 0 && errno != EINTR)
            return errno;
    }
}

std::chrono::milliseconds& connectLimit()
{
    static std::chrono::milliseconds limit = TcpConnection::kConnectLimit;
    return limit;
}

// Waits until a connect in progress ends, at most until `deadline`; true when
// it made the connection.
bool finishConnect(int fd, std::chrono::steady_clock::time_point deadline)
{
    pollfd p{};
    p.fd = fd;
    p.events = POLLOUT;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (n > 0)
            break;
        if (n < 0 && errno != EINTR)
            return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    return error == 0;
}

// The limit of the sends (and, on Linux, of a blocking connect); zero is none.
bool setSendTimeout(int fd, std::chrono::milliseconds limit)
{
    timeval t{};
    t.tv_sec = static_cast<time_t>(limit.count() / 1000);
    t.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) == 0;
}

} // namespace

void startup()
{}

void TcpConnection::setConnectLimitForTests(std::chrono::milliseconds limit)
{
    connectLimit() = limit;
}

TcpConnection::~TcpConnection()
{
    close();
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error), m_count(other.m_count)
{}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_count = other.m_count;
    }
    return *this;
}

TcpConnection TcpConnection::connectTo(std::string_view address, int port)
{
    TcpConnection c;

    // inet_pton takes exactly the four-part dotted form: no names, no short
    // forms, no blanks; that is the only form the panels' address may take.
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    const std::string text(address);
    if (port <= 0 || port > 65535 || address.find('\0') != std::string_view::npos ||
        ::inet_pton(AF_INET, text.c_str(), &peer.sin_addr) != 1) {
        c.m_error = EINVAL;
        return c;
    }
    peer.sin_port = htons(static_cast<std::uint16_t>(port));

    c.m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c.m_fd < 0) {
        c.m_error = errno;
        return c;
    }
    const int on = 1;
    if (::setsockopt(c.m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        !setSendTimeout(c.m_fd, connectLimit())) {
        c.m_error = errno;
        c.close();
        return c;
    }

    // A blocking connect gives up at the socket's send time-out (EINPROGRESS),
    // and succeeds as soon as the handshake is done; the sends that follow
    // have no time-out again. A connect a signal interrupted goes on in the
    // system, and is waited for until the same deadline.
    const auto deadline = std::chrono::steady_clock::now() + connectLimit();
    const bool connected =
        ::connect(c.m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 ||
        (errno == EINTR && finishConnect(c.m_fd, deadline));
    if (!connected || !setSendTimeout(c.m_fd, std::chrono::milliseconds(0))) {
        c.m_error = kConnectFailed;
        // The socket never carried a connection: no shutdown to make.
        ::close(std::exchange(c.m_fd, -1));
        return c;
    }
    c.m_error = 0;
    return c;
}

long TcpConnection::sendAll(std::string_view text)
{
    m_count = 0;
    if (m_fd < 0) {
        m_error = ENOTCONN;
        return -1;
    }
    m_error = 0;
    if (text.empty())
        return -1;

    const char* data = text.data();
    const long total = static_cast<long>(text.size());
    long sent = 0;
    while (sent < total) {
        const long chunk = std::min(kChunkSize, total - sent);
        long done = 0;
        while (done < chunk) {
            if (const int e = waitWritable(m_fd); e != 0) {
                m_error = e;
                m_count = sent + done;
                return -1;
            }
            // MSG_NOSIGNAL: a peer that has gone away makes the send fail with
            // EPIPE instead of raising SIGPIPE, which would end the program.
            const ssize_t n = ::send(m_fd, data + sent + done,
                                     static_cast<std::size_t>(chunk - done), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                m_error = errno;
                m_count = sent + done;
                return -1;
            }
            done += n;
        }
        sent += chunk;
    }
    m_count = sent;
    return sent;
}

void TcpConnection::close()
{
    if (m_fd < 0)
        return;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(std::exchange(m_fd, -1));
}

} // namespace net
