// Start-up of the program, from the start of its process to its main window
// mapped on the screen, side by side with a bare Qt window that has the same
// menu, tool bar and status bar (bench/bare_window). Both run on a private X
// server, one after the other in turns, each in a data folder made before
// (the data files are made after the window shows and are not measured).
// Reported: the time per start, and each process's peak memory (maxrss) as a
// counter. The goal is at most 1.3 times the bare window's time and 1.2
// times its memory.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private Xvfb for the whole run, chosen by the server itself.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string fd = std::to_string(::dup(fds[1]));
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) > 0 && ::read(fds[0], buf, sizeof buf - 1) > 0)
            m_display = ":" + std::string(buf, std::strcspn(buf, "\n"));
        ::close(fds[0]);
    }
    ~XServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct Start {
    double seconds = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

// Starts `program` in `folder` and waits for its first top-level window of
// a real size to be mapped; then ends it and collects its peak memory.
Start startOnce(Display* x, const std::string& program, const fs::path& folder)
{
    Start result;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int fd = ConnectionNumber(x);
    while (!result.ok) {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type != MapNotify)
                continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(x, event.xmap.window, &a) && a.width >= 400 &&
                a.height >= 300) {
                result.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                result.ok = true;
            }
        }
        if (result.ok)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            break;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.maxRssKiB = usage.ru_maxrss;
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    return result;
}

void runStarts(benchmark::State& state, const std::string& program)
{
    static XServer server;
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    Display* x = XOpenDisplay(server.display().c_str());
    if (x == nullptr) {
        state.SkipWithError("cannot reach the X server");
        return;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("lumora-startup-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    (void)startOnce(x, program, folder); // the data files are made once, outside the timing
    long rss = 0;
    for (auto _ : state) {
        const Start start = startOnce(x, program, folder);
        if (!start.ok) {
            state.SkipWithError("no window was mapped");
            break;
        }
        state.SetIterationTime(start.seconds);
        rss = std::max(rss, start.maxRssKiB);
    }
    state.counters["maxrss_KiB"] = double(rss);
    XCloseDisplay(x);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void BM_StartBareQtWindow(benchmark::State& state)
{
    runStarts(state, LUMORA_BARE_WINDOW);
}

void BM_StartLumora(benchmark::State& state)
{
    runStarts(state, LUMORA_PROGRAM);
}

} // namespace

BENCHMARK(BM_StartBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartLumora)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartLumora)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
