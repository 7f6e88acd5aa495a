#include "platform/net/tcp_connection.h"
#include "tests/net/tcp_listener.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace {

using net::TcpConnection;
using net_test::Fd;
using net_test::Listener;

std::string patternText(std::size_t size)
{
    // Not periodic, so a chunk sent twice, lost or out of order shows.
    std::mt19937 random(1234);
    // The fixed seed gives the same text on every run, so a failure can be repeated.
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>('A' + random() % 26);
    return text;
}

TEST(TcpConnection, SendsTheWholeTextAndCountsIt)
{
    net::startup();
    net::startup(); // later starts change nothing
    Listener listener;
    const std::string frame = "[L3][FR]BOM DIA[F]";

    TcpConnection c = TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.byteCount(), 0);

    int keepAlive = 0;
    socklen_t length = sizeof keepAlive;
    // A new socket has SO_KEEPALIVE off, so a non-zero value here means connectTo turned it on.
    ASSERT_EQ(::getsockopt(c.descriptor(), SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &length), 0);
    EXPECT_NE(keepAlive, 0);

    EXPECT_EQ(c.sendAll(frame), static_cast<long>(frame.size()));
    EXPECT_EQ(c.errorCode(), 0);
    EXPECT_EQ(c.byteCount(), static_cast<long>(frame.size()));
    c.close();
    EXPECT_FALSE(c.isOpen());
    c.close(); // a second close does nothing

    // Accepted only after the client has sent and closed; the kernel holds the connection and its
    // bytes until then.
    Fd peer = listener.accept();
    EXPECT_EQ(net_test::readAll(peer.get()), frame); // ends: the close reached the peer
}

// A peer that never answers: the connect gives up at its own limit, which
// is shortened here from its 21 seconds.
TEST(TcpConnection, ConnectToAPeerThatNeverAnswersGivesUpAtItsLimit)
{
    static_assert(TcpConnection::kConnectLimit == std::chrono::seconds(21));
    net_test::FullListener full;
    constexpr auto limit = std::chrono::milliseconds(300);
    TcpConnection::setConnectLimitForTests(limit);
    const auto start = std::chrono::steady_clock::now();
    TcpConnection c = TcpConnection::connectTo("127.0.0.1", full.port());
    const auto waited = std::chrono::steady_clock::now() - start;
    TcpConnection::setConnectLimitForTests(TcpConnection::kConnectLimit);

    EXPECT_EQ(c.errorCode(), TcpConnection::kConnectFailed);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.sendAll("[L1][F]"), -1);
    // It waited for an answer, then gave up on its own, long before the
    // system's two minutes of retries.
    EXPECT_GE(waited, limit);
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST(TcpConnection, FailedConnectionsCarryTheirErrorCode)
{
    Listener listener; // a real listener, so an address taken by mistake would connect
    net_test::RefusingPort refusing;
    struct Case {
        std::string_view name;
        std::string address;
        int port;
        int error;
    };
    const Case cases[] = {
        {"connection refused", "127.0.0.1", refusing.port(), TcpConnection::kConnectFailed},
        {"short dotted form", "127.1", listener.port(), EINVAL},
        {"host name", "localhost", listener.port(), EINVAL},
        {"blank address", "", listener.port(), EINVAL},
        {"leading blank", " 127.0.0.1", listener.port(), EINVAL},
        {"trailing blank", "127.0.0.1 ", listener.port(), EINVAL},
        {"part above 255", "127.0.0.256", listener.port(), EINVAL},
        {"embedded zero byte", std::string("127.0.0.1\0x", 11), listener.port(), EINVAL},
        {"IPv6 loopback", "::1", listener.port(), EINVAL},
        {"port 0", "127.0.0.1", 0, EINVAL},
        {"negative port", "127.0.0.1", -1, EINVAL},
        {"port above 65535", "127.0.0.1", 65536 + listener.port(), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpConnection connection = TcpConnection::connectTo(c.address, c.port);
        EXPECT_EQ(connection.errorCode(), c.error);
        EXPECT_FALSE(connection.isOpen());
        // A send on a connection that never opened must fail without clearing the error or moving
        // the count.
        EXPECT_EQ(connection.sendAll("[L1]"), -1);
        EXPECT_NE(connection.errorCode(), 0);
        EXPECT_EQ(connection.byteCount(), 0);
        connection.close();
    }
}

TEST(TcpConnection, EmptyTextIsNoSuccess)
{
    Listener listener;
    TcpConnection c = TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    // Returns -1 and not a count of 0, although nothing is wrong with the connection.
    EXPECT_EQ(c.sendAll(""), -1);
    EXPECT_EQ(c.byteCount(), 0);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.sendAll("[L1]"), 4); // the connection is still usable
}

TEST(TcpConnection, LargeTextReachesASlowReaderWhole)
{
    // The small receive buffer is set before listen, and accepted sockets inherit it.
    Listener listener(4096);
    // Many chunks, the last one short; far more than the socket buffers hold,
    // so the send has to wait for the reader again and again.
    const std::string text = patternText(TcpConnection::kChunkSize * 5000 + 77);

    std::string received;
    std::thread reader([&] {
        Fd peer = listener.accept();
        std::string buf(1000, '\0');
        for (int reads = 1;; ++reads) {
            const ssize_t n = ::recv(peer.get(), buf.data(), buf.size(), 0);
            // An interrupted recv neither ends the loop nor appends; end of stream or a real error
            // ends it.
            if (n <= 0 && !(n < 0 && errno == EINTR))
                break;
            if (n > 0)
                received.append(buf.data(), static_cast<std::size_t>(n));
            if (reads % 64 == 0) // a slow reader by design, not a wait for an event
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    TcpConnection c = TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    EXPECT_EQ(c.sendAll(text), static_cast<long>(text.size()));
    EXPECT_EQ(c.byteCount(), static_cast<long>(text.size()));
    // The reader stops at the end of the stream, so the close must come before the join or the
    // join would wait forever.
    c.close();
    reader.join();
    EXPECT_EQ(received.size(), text.size());
    // Compared as a bool so that a mismatch does not print both texts in full.
    EXPECT_TRUE(received == text);
}

TEST(TcpConnection, SendToAResetConnectionFailsWithoutASignal)
{
    Listener listener;
    TcpConnection c = TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    Fd peer = listener.accept();
    net_test::resetConnection(peer);
    // Without this wait the send could run before the reset arrives, and the kernel would accept
    // the bytes and report success.
    ASSERT_TRUE(net_test::waitHangUp(c.descriptor()));

    // SIGPIPE keeps its default action here: a signal would end the test.
    EXPECT_EQ(c.sendAll("[L1][FR]OLA[F]"), -1);
    // The reset is kept as a pending error on the socket and handed out once, to the first call
    // that meets it.
    EXPECT_EQ(c.errorCode(), ECONNRESET);
    EXPECT_EQ(c.byteCount(), 0);
    // The reset has been reported; from now on the system answers EPIPE,
    // the case that would raise SIGPIPE.
    EXPECT_EQ(c.sendAll("[L1]"), -1);
    EXPECT_EQ(c.errorCode(), EPIPE);
    c.close();
}

TEST(TcpConnection, PeerResettingInTheMiddleOfASendEndsIt)
{
    Listener listener(4096);
    const std::string text = patternText(8 * 1024 * 1024);
    std::size_t readByPeer = 0;
    std::thread peer([&] {
        Fd fd = listener.accept();
        std::string buf(4096, '\0');
        while (readByPeer < 100000) {
            const ssize_t n = ::recv(fd.get(), buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            readByPeer += static_cast<std::size_t>(n);
        }
        net_test::resetConnection(fd);
    });

    TcpConnection c = TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    EXPECT_EQ(c.sendAll(text), -1);
    // The thread writes readByPeer without a lock, so it may be read only after the join.
    peer.join();
    EXPECT_NE(c.errorCode(), 0);
    // The count covers bytes handed to the system. Some were still in the buffers when the reset
    // dropped them, so it may exceed what the peer read.
    EXPECT_GE(c.byteCount(), static_cast<long>(readByPeer));
    EXPECT_LT(c.byteCount(), static_cast<long>(text.size()));
    c.close();
}

} // namespace
