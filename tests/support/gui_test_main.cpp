/*
 * Gives the process a private Xvfb with a QApplication on it and runs the Google Test cases there.
 * XServerEnvironment calls startAll() before the first test and endAll() after the last;
 * startPrivateXServer() and restoreDefaultXServer() use the same two functions in the middle of a
 * run. g_server and g_app hold the running pair. The order is fixed: the server starts first and
 * stops last, because the application needs its connection from construction to destruction.
 */
#include "tests/support/gui_test_main.h"

#include "platform/kit/app.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testgui {
namespace {

pid_t g_server = -1;
QApplication* g_app = nullptr;
// QApplication refers to argc and argv for as long as it lives, so these are globals and not
// locals of startAll().
int g_argc = 1;
char g_arg0[] = "lumora_gui_test";
char* g_argv[] = {g_arg0, nullptr};

struct ScreenSize {
    int width = 1024;
    int height = 768;
    int depth = 24;
};

ScreenSize defaultScreen()
{
    ScreenSize size;
    // "800x600" gives n == 2 and keeps depth 24, "800x600x16" sets depth 16, and "800" or a zero
    // size leaves 1024x768x24.
    if (const char* env = std::getenv("LUMORA_TEST_SCREEN")) {
        int w = 0, h = 0, d = 24;
        const int n = std::sscanf(env, "%dx%dx%d", &w, &h, &d);
        if (n >= 2 && w > 0 && h > 0) {
            size.width = w;
            size.height = h;
            size.depth = n == 3 && d > 0 ? d : 24;
        }
    }
    return size;
}

void stopServer()
{
    if (g_server <= 0)
        return;
    ::kill(g_server, SIGTERM);
    // Xvfb now and then lets a SIGTERM pass unanswered; a test process must
    // not wait for it forever, so after two seconds it is killed outright.
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const pid_t done = ::waitpid(g_server, &status, WNOHANG);
        if (done > 0 || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= limit) {
            ::kill(g_server, SIGKILL);
            while (::waitpid(g_server, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        ::usleep(10000);
    }
    g_server = -1;
}

void endApplication()
{
    if (g_app == nullptr)
        return;
    QApplication::closeAllWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    delete g_app;
    g_app = nullptr;
}

// Starts Xvfb on the first free display it finds itself (-displayfd), so any
// number of test processes run side by side.
bool startServer(const ScreenSize& size)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height) +
                               "x" + std::to_string(size.depth);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server ends with the test process, even if that one crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int fd = ::dup(fds[1]); // without close-on-exec
        const std::string fdText = std::to_string(fd);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
        }
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Set before the display number is read, so that stopServer() can end and reap the child on
    // the failure path below.
    g_server = pid;
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, 30000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[32];
        // The parent's write end is closed by now, so an Xvfb that dies or cannot be executed
        // shows up here as end of file (n == 0), not as a 30 second wait.
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The number may come in pieces; the newline marks it complete. "99\n" ends up as DISPLAY
        // ":99".
        display.append(buf, std::size_t(n));
        if (display.find('\n') != std::string::npos)
            break;
    }
    ::close(fds[0]);
    while (!display.empty() && (display.back() == '\n' || display.back() == '\r'))
        display.pop_back();
    if (display.empty()) {
        std::fprintf(stderr, "gui test: Xvfb did not start\n");
        stopServer();
        return false;
    }
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

bool startAll(const ScreenSize& size)
{
    // Must come first: it sets DISPLAY and the platform name, which QApplication reads while it is
    // constructed.
    if (!startServer(size))
        return false;
    g_app = new kit::TApplication(g_argc, g_argv);
    return true;
}

void endAll()
{
    endApplication();
    stopServer();
}

class XServerEnvironment : public ::testing::Environment {
public:
    // Without SESSION_MANAGER Qt does not join the desktop session of whoever runs the tests. A
    // fatal failure here keeps Google Test from running any test.
    void SetUp() override
    {
        ::unsetenv("SESSION_MANAGER");
        ASSERT_TRUE(startAll(defaultScreen())) << "the private X server (Xvfb) did not start";
    }
    void TearDown() override { endAll(); }
};

bool listingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

} // namespace

// Pointers from an earlier application() call are dead after this. When the start fails the old
// pair is already gone and application() returns null.
bool startPrivateXServer(int width, int height)
{
    endAll();
    return startAll(ScreenSize{width, height, 24});
}

bool restoreDefaultXServer()
{
    endAll();
    return startAll(defaultScreen());
}

QApplication* application()
{
    return g_app;
}

} // namespace testgui

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!testgui::listingOnly(argc, argv)) {
        ::testing::AddGlobalTestEnvironment(new testgui::XServerEnvironment);
        // Covers an exit() from inside a test, which skips TearDown(); after a normal run g_server
        // is -1 and this does nothing.
        std::atexit([] { testgui::stopServer(); });
    }
    return RUN_ALL_TESTS();
}
