/*
 * Checks how the Windows-style machine name is derived from the Unix host name, and how that name
 * reaches the status line. The expected name is computed from the real host, so the buffer and
 * program checks hold on whichever machine runs them. The status text and the screen metrics
 * depend on process-wide state, which these tests set and then put back to empty.
 */
#include "platform/win/error.h"
#include "platform/win/system.h"
#include "ui/lmr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

TEST(LmrTerminalTest, ComputerNameIsTheHostsFirstLabelInCapitalsAtMost15Characters)
{
    struct Case {
        std::string_view name;
        std::string_view host;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "caixa01", "CAIXA01"},
        {"already capitals", "LOJA", "LOJA"},
        {"domain dropped", "balcao.loja.example", "BALCAO"},
        {"exactly 15", "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {"longer than 15 is cut", "terminal-da-recepcao", "TERMINAL-DA-REC"},
        {"cut after the domain is dropped", "abcdefghijklmnopq.example", "ABCDEFGHIJKLMNO"},
        {"digits and hyphen kept", "pc-07", "PC-07"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::computerNameFromHost(c.host), c.expected);
    }
}

std::string hostName()
{
    // The array is zeroed and gethostname is told one byte less than its size, so the text stays
    // terminated even if the name is cut.
    char host[HOST_NAME_MAX + 1] = {};
    EXPECT_EQ(gethostname(host, sizeof host - 1), 0);
    return host;
}

TEST(LmrTerminalTest, GetComputerNameAFollowsTheWindowsBufferRules)
{
    const std::string expected = win::computerNameFromHost(hostName());
    ASSERT_FALSE(expected.empty());

    char buffer[win::MAX_COMPUTERNAME_LENGTH + 1];
    // Filling the buffer with 'x' means the string comparison below passes only if the call writes
    // the terminating zero itself.
    std::memset(buffer, 'x', sizeof buffer);
    // In and out value: it goes in as the capacity of the buffer and comes back as the length of
    // the name.
    win::DWORD size = sizeof buffer;
    ASSERT_TRUE(win::GetComputerNameA(buffer, &size));
    EXPECT_EQ(size, expected.size()) << "the length without the terminating zero";
    EXPECT_EQ(std::string(buffer), expected);

    // One character short of name plus zero: refused, with the size needed.
    win::DWORD small = win::DWORD(expected.size());
    char tooSmall[win::MAX_COMPUTERNAME_LENGTH + 1] = {};
    EXPECT_FALSE(win::GetComputerNameA(tooSmall, &small));
    EXPECT_EQ(win::GetLastError(), win::ERROR_BUFFER_OVERFLOW);
    // For a host named caixa01, 7 goes in and 8 comes back: seven letters plus the zero.
    EXPECT_EQ(small, expected.size() + 1);

    EXPECT_FALSE(win::GetComputerNameA(nullptr, &size));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);

    EXPECT_EQ(ui::computerName(), expected);
}

TEST(LmrTerminalTest, StatusTextShowsTrimmedUserAndTerminal)
{
    struct Case {
        std::string_view name;
        std::string user;
        std::string terminal;
        std::string expected;
    };
    const Case cases[] = {
        {"start-up values", "Supervisor", "CAIXA01",
         "Usuário : Supervisor       Terminal : CAIXA01"},
        {"user trimmed", "  Supervisor  ", "PC", "Usuário : Supervisor       Terminal : PC"},
        {"no terminal name", "Supervisor", "", "Usuário : Supervisor       Terminal : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::PUSANDO = c.user;
        ui::PTERMINAL = c.terminal;
        EXPECT_EQ(ui::statusText(), c.expected);
    }
    // These are globals of the program, so they are emptied for whichever test runs next in the
    // same process.
    ui::PUSANDO.clear();
    ui::PTERMINAL.clear();
}

} // namespace

namespace {

TEST(LmrScreenTest, ScreenMetricsComeFromTheInstalledSourceAndAreZeroWithoutOne)
{
    win::setSystemMetricsSource({});
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CXSCREEN), 0);
    // 799 is given for the width alone, which shows that the index reaches the source and its
    // answer comes back unchanged.
    win::setSystemMetricsSource([](int index) { return index == win::SM_CXSCREEN ? 799 : 0; });
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CXSCREEN), 799);
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CYSCREEN), 0);
    EXPECT_EQ(win::GetSystemMetrics(12345), 0);
    win::setSystemMetricsSource({});
}

} // namespace
