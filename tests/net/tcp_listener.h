#pragma once

// A real TCP listener on 127.0.0.1, on a port the system picks, for tests of
// the TCP client. Header-only so that the link tests can use it too.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace net_test {

inline int loopbackSocket(std::uint16_t port = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    return fd;
}

inline int boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Owns one socket descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        reset(std::exchange(o.m_fd, -1));
        return *this;
    }
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

class Listener {
public:
    // receiveBuffer > 0 shrinks the buffer of accepted connections, so that a
    // slow reader makes the sender wait.
    explicit Listener(int receiveBuffer = 0) : m_fd(loopbackSocket())
    {
        if (receiveBuffer > 0)
            ::setsockopt(m_fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (::listen(m_fd.get(), 8) != 0)
            throw std::runtime_error("listen failed");
    }
    int port() const { return boundPort(m_fd.get()); }

    // Waits for the next connection; an empty Fd when none comes within the
    // limit, so a test whose connection never happens fails instead of hanging.
    Fd accept(int limitMs = 15000)
    {
        pollfd p{};
        p.fd = m_fd.get();
        p.events = POLLIN;
        int n = 0;
        while ((n = ::poll(&p, 1, limitMs)) < 0 && errno == EINTR) {}
        if (n <= 0)
            return Fd();
        for (;;) {
            const int fd = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                return Fd(fd);
            if (errno != EINTR)
                return Fd();
        }
    }

private:
    Fd m_fd;
};

// A listener on 127.0.0.1 for a port the configuration can hold: it keeps
// the port in two digits, so the listener takes the first free port from 1
// to 99 (port 0 would give an ephemeral port the field cannot hold). Binding
// them needs privileges: ok() says whether it worked.
class LowPortListener {
public:
    LowPortListener()
    {
        for (std::uint16_t port = 1; port < 100 && m_fd.get() < 0; ++port) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                ::listen(fd, 4) == 0) {
                m_fd.reset(fd);
                m_port = port;
            } else {
                ::close(fd);
            }
        }
    }
    bool ok() const { return m_fd.get() >= 0; }
    int port() const { return m_port; }

    // Everything the next connection sends until it closes; "(no
    // connection)" when none comes within 5 s.
    std::string receive()
    {
        pollfd p{m_fd.get(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return "(no connection)";
        const Fd c(::accept(m_fd.get(), nullptr, nullptr));
        std::string data;
        char buf[512];
        for (;;) {
            pollfd q{c.get(), POLLIN, 0};
            if (::poll(&q, 1, 5000) != 1)
                break;
            const ssize_t n = ::read(c.get(), buf, sizeof buf);
            if (n <= 0)
                break;
            data.append(buf, static_cast<std::size_t>(n));
        }
        return data;
    }

private:
    Fd m_fd;
    int m_port = 0;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, and
// held for as long as the object lives, so no other test can take it.
class RefusingPort {
public:
    RefusingPort() : m_fd(loopbackSocket()) {}
    int port() const { return boundPort(m_fd.get()); }

private:
    Fd m_fd;
};

// A listener whose accept queue is full: the system drops every further
// connection request unanswered, as a peer that never answers does, so a
// connect to it waits until its own limit. The queue holds one connection
// (backlog 0); fillers connect until one of them is left waiting.
class FullListener {
public:
    FullListener() : m_fd(loopbackSocket())
    {
        if (::listen(m_fd.get(), 0) != 0)
            throw std::runtime_error("listen failed");
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 16; ++i) {
            Fd filler(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (::connect(filler.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
                errno != EINPROGRESS)
                throw std::runtime_error("filler connect failed");
            pollfd p{};
            p.fd = filler.get();
            p.events = POLLOUT;
            const int n = ::poll(&p, 1, 500);
            m_fillers[i] = std::move(filler);
            if (n == 0)
                return; // left unanswered: the queue is full
        }
        throw std::runtime_error("the accept queue never filled");
    }
    int port() const { return boundPort(m_fd.get()); }

private:
    Fd m_fd;
    Fd m_fillers[16];
};

// Reads until the peer closes; chunk limits each read (a slow reader).
inline std::string readAll(int fd, std::size_t chunk = 65536)
{
    std::string all;
    if (fd < 0)
        return all;
    std::string buf(chunk, '\0');
    for (;;) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n > 0) {
            all.append(buf.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return all;
    }
}

// Closes with SO_LINGER 0: the peer gets a reset instead of an orderly end.
inline void resetConnection(Fd& fd)
{
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    fd.reset();
}

// Waits until the other end's reset or close has reached this socket.
inline bool waitHangUp(int fd)
{
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    for (;;) {
        const int n = ::poll(&p, 1, -1);
        if (n > 0)
            return (p.revents & (POLLERR | POLLHUP)) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

} // namespace net_test
