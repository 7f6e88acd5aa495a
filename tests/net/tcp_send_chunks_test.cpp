#include "platform/net/tcp_connection.h"
#include "tests/net/tcp_listener.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every send() of this test program passes through here on its way to the
// system's, so that the test sees the length of each call the facility
// makes. Nothing is simulated: the bytes go out on the real socket.
namespace {

std::mutex g_mutex;
int g_watched = -1;
std::vector<std::size_t> g_lengths;

using SendFunction = ssize_t (*)(int, const void*, std::size_t, int);

SendFunction systemSend()
{
    static const auto real = reinterpret_cast<SendFunction>(::dlsym(RTLD_NEXT, "send"));
    return real;
}

} // namespace

extern "C" ssize_t send(int fd, const void* data, std::size_t length, int flags)
{
    {
        const std::lock_guard lock(g_mutex);
        if (fd == g_watched)
            g_lengths.push_back(length);
    }
    return systemSend()(fd, data, length, flags);
}

namespace {

TEST(TcpSendChunks, NoSendCallCarriesMoreThan1400Bytes)
{
    ASSERT_NE(systemSend(), nullptr);
    net_test::Listener listener;
    net::TcpConnection c = net::TcpConnection::connectTo("127.0.0.1", listener.port());
    ASSERT_EQ(c.errorCode(), 0);
    net_test::Fd peer = listener.accept();
    ASSERT_GE(peer.get(), 0);

    const std::string text(10000, 'x');
    std::string received;
    std::thread reader([&] { received = net_test::readAll(peer.get()); });
    {
        const std::lock_guard lock(g_mutex);
        g_watched = c.descriptor();
        g_lengths.clear();
    }
    EXPECT_EQ(c.sendAll(text), 10000);
    {
        const std::lock_guard lock(g_mutex);
        g_watched = -1;
    }
    c.close();
    reader.join();
    EXPECT_EQ(received, text);

    ASSERT_GE(g_lengths.size(), 8u) << "10000 bytes in pieces of 1400 take at least 8 calls";
    EXPECT_EQ(g_lengths.front(), 1400u) << "a full piece is 1400 bytes";
    for (std::size_t length : g_lengths)
        EXPECT_LE(length, 1400u);
}

} // namespace
