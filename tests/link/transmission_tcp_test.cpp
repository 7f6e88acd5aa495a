#include "link/pause.h"
#include "link/transmission.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/net/tcp_connection.h"
#include "store/data_files.h"
#include "tests/net/tcp_listener.h"
#include "tests/support/gui_box_answerer.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using net_test::Fd;
using net_test::Listener;
using testgui::BoxAnswerer;

const std::string kFrame = "[L3][FR]BOM DIA[P5][FL]PROMOCAO DE HOJE[P3][F]"; // 46 bytes

// The configuration table open as CFG, in a temporary directory of its own.
//
// The real nPortaIP field holds two digits (ports 0 to 99), and a test may not
// listen on a port below 1024 without privileges. So the tests that need a
// listener give their table an nPortaIP five digits wide: the transmission
// reads the field's number whatever its width. The default configuration is
// checked with the real layout.
class TcpTransmission : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lumora_tcp_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        lnk::setPauseLengthForTests(std::chrono::milliseconds(20));
        lnk::setPauseObserverForTests([this] {
            ++m_pauses;
            if (m_duringPause)
                m_duringPause();
        });
    }

    void TearDown() override
    {
        lnk::setPauseObserverForTests({});
        lnk::setPauseLengthForTests(lnk::kPauseLength);
        net::TcpConnection::setConnectLimitForTests(net::TcpConnection::kConnectLimit);
        (void)dbf::workspace().closeAll();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    void openConfiguration(const std::string& address, double port, bool realLayout = false)
    {
        std::vector<dbf::FieldDef> fields = store::kCfgFields;
        if (!realLayout) {
            for (dbf::FieldDef& f : fields)
                if (f.name == "nPortaIP")
                    f.width = 5;
        }
        const std::string path = (m_dir / "ARQCFG.SYS").string();
        ASSERT_TRUE(dbf::createTable(path, fields).ok());
        ASSERT_TRUE(dbf::workspace().open("CFG", path).ok());
        dbf::Table* cfg = dbf::workspace().table("CFG");
        ASSERT_NE(cfg, nullptr);
        ASSERT_TRUE(cfg->append().ok());
        ASSERT_TRUE(cfg->putText("endTCPIP", address).ok());
        ASSERT_TRUE(cfg->putNumber("nPortaIP", port).ok());
        ASSERT_TRUE(cfg->putLogical("vaicomm", false).ok());
        ASSERT_TRUE(cfg->commit().ok());
    }

    static void expectBox(const testgui::BoxRecord& box, const char* text, const char* title)
    {
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.text.toStdString(), text);
        EXPECT_EQ(box.title.toStdString(), title);
        EXPECT_EQ(box.buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
        EXPECT_TRUE(box.modal);
    }

    fs::path m_dir;
    int m_pauses = 0;
    std::function<void()> m_duringPause;
};

// Reads exactly `size` bytes, or less when the peer closes first.
std::string readExactly(int fd, std::size_t size)
{
    std::string data;
    std::string buf(size, '\0');
    while (data.size() < size) {
        const ssize_t n = ::recv(fd, buf.data(), size - data.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf.data(), static_cast<std::size_t>(n));
    }
    return data;
}

// True while the connection is open and nothing more is waiting to be read.
bool openAndIdle(int fd)
{
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

TEST_F(TcpTransmission, FrameArrivesWholeAndTheCountBoxFollowsThePause)
{
    Listener listener;
    openConfiguration("  127.0.0.1    ", listener.port()); // the field's blanks are dropped
    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);

    // At the pause the frame has gone out whole, the connection is still open
    // and no box has been shown yet.
    Fd peer;
    std::string atPause;
    bool openDuringPause = false;
    std::size_t boxesBeforePause = 99;
    m_duringPause = [&] {
        boxesBeforePause = boxes.records().size();
        peer = listener.accept();
        if (peer.get() < 0)
            return;
        atPause = readExactly(peer.get(), kFrame.size());
        openDuringPause = openAndIdle(peer.get());
    };

    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "S"));

    EXPECT_EQ(m_pauses, 1);
    EXPECT_EQ(boxesBeforePause, 0u);
    EXPECT_EQ(atPause, kFrame);
    EXPECT_TRUE(openDuringPause);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "  46 bytes Transmitidos   ", "  Informação ");
    // Closed on return: the peer reads the end of the stream, nothing more.
    EXPECT_EQ(net_test::readAll(peer.get()), "");
}

TEST_F(TcpTransmission, WithoutTheFlagSTheSendStillPausesButShowsNoBox)
{
    struct Case {
        std::string_view name;
        std::optional<std::string> flag;
    };
    const Case cases[] = {
        {"N", "N"},    {"no flag", std::nullopt}, {"lower-case s", "s"}, {"S with a blank", "S "},
        {"empty", ""},
    };
    Listener listener;
    openConfiguration("127.0.0.1", listener.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pauses = 0;
        BoxAnswerer boxes; // fails the test for any box that turns up
        EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, c.flag));
        EXPECT_EQ(m_pauses, 1);
        EXPECT_TRUE(boxes.records().empty());
        Fd peer = listener.accept();
        EXPECT_EQ(net_test::readAll(peer.get()), kFrame);
    }
}

TEST_F(TcpTransmission, FailedConnectionShowsItsBoxAtOnce)
{
    Listener listener; // connections that were taken by mistake would reach it
    net_test::RefusingPort refusing;
    struct Case {
        std::string_view name;
        std::string address;
        int port;
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", refusing.port()},
        {"short dotted form", "127.1", listener.port()},
        {"host name", "localhost", listener.port()},
        {"blank address", "", listener.port()},
        {"port 0", "127.0.0.1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)dbf::workspace().closeAll();
        std::error_code ignored;
        fs::remove(m_dir / "ARQCFG.SYS", ignored);
        openConfiguration(c.address, c.port);
        m_pauses = 0;
        BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "S"));
        EXPECT_EQ(m_pauses, 0);
        ASSERT_EQ(boxes.records().size(), 1u);
        expectBox(boxes.records()[0], "Erro na Conexão !!!  ", "Atenção");
    }
}

// A peer that never answers no longer holds the program for the system's two
// minutes of retries: at the connect's limit (21 seconds, shortened here)
// the connection box comes, with no pause before or after it.
TEST_F(TcpTransmission, PeerThatNeverAnswersEndsWithTheConnectionBoxAtTheLimit)
{
    net_test::FullListener full;
    openConfiguration("127.0.0.1", full.port());
    net::TcpConnection::setConnectLimitForTests(std::chrono::milliseconds(300));
    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "S"));
    EXPECT_EQ(m_pauses, 0);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "Erro na Conexão !!!  ", "Atenção");
}

TEST_F(TcpTransmission, DefaultConfigurationEndsWithTheConnectionBox)
{
    openConfiguration(std::string(15, ' '), 0, /*realLayout=*/true);
    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "N"));
    EXPECT_EQ(m_pauses, 0);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "Erro na Conexão !!!  ", "Atenção");
}

TEST_F(TcpTransmission, WithoutAnOpenConfigurationTheConnectionFails)
{
    ASSERT_EQ(dbf::workspace().table("CFG"), nullptr);
    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "S"));
    EXPECT_EQ(m_pauses, 0);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "Erro na Conexão !!!  ", "Atenção");
}

// The most the system can take on before it has to wait for the peer: the
// largest send buffer it may grow to (the peer's receive buffer is kept
// small by the listener).
std::size_t largestSendBuffer()
{
    std::ifstream in("/proc/sys/net/ipv4/tcp_wmem");
    std::size_t low = 0, initial = 0, high = 0;
    if (in >> low >> initial >> high && high > 0)
        return high;
    return 16u << 20;
}

TEST_F(TcpTransmission, PeerResettingBeforeTheSendShowsTheSendBoxAndTheProgramGoesOn)
{
    Listener listener(4096);
    openConfiguration("127.0.0.1", listener.port());
    // The peer takes the connection and resets it at once. Whether the reset
    // lands before the first chunk or after some of them is a race; a text
    // larger than everything the system could take on before the reset makes
    // the send fail either way.
    const std::string text(2 * largestSendBuffer() + (1u << 20), 'X');
    std::thread peer([&] {
        Fd fd = listener.accept();
        net_test::resetConnection(fd);
    });

    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(text, "S"));
    peer.join();
    EXPECT_EQ(m_pauses, 0);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "Erro na transmissão de dados  ", "Atenção");

    // The next transmission works as usual.
    boxes.clear();
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(kFrame, "S"));
    Fd next = listener.accept();
    EXPECT_EQ(net_test::readAll(next.get()), kFrame);
    EXPECT_EQ(m_pauses, 1);
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "  46 bytes Transmitidos   ", "  Informação ");
}

TEST_F(TcpTransmission, LargeTextReachesASlowReaderAndACountOverFourDigitsShowsStars)
{
    Listener listener(4096);
    openConfiguration("127.0.0.1", listener.port());
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "[L1][FR]LINHA " + std::to_string(i) + "[P1]";
    text += "[F]";

    std::string received;
    std::thread reader([&] {
        Fd fd = listener.accept();
        if (fd.get() < 0)
            return;
        std::string buf(500, '\0');
        for (int reads = 1;; ++reads) {
            const ssize_t n = ::recv(fd.get(), buf.data(), buf.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            received.append(buf.data(), static_cast<std::size_t>(n));
            if (reads % 32 == 0) // a slow reader by design
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::COMUNICAPAINELTCPIP(text, "S"));
    reader.join();
    EXPECT_TRUE(received == text);
    EXPECT_EQ(received.size(), text.size());
    ASSERT_EQ(boxes.records().size(), 1u);
    expectBox(boxes.records()[0], "**** bytes Transmitidos   ", "  Informação ");
}

TEST(ByteCountText, CountIsRightAlignedInFourCharacters)
{
    struct Case {
        long count;
        const char* text;
    };
    const Case cases[] = {
        {0, "   0 bytes Transmitidos   "},     {7, "   7 bytes Transmitidos   "},
        {54, "  54 bytes Transmitidos   "},    {9999, "9999 bytes Transmitidos   "},
        {10000, "**** bytes Transmitidos   "}, {12345, "**** bytes Transmitidos   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(lnk::byteCountText(c.count), c.text);
    }
}

} // namespace
