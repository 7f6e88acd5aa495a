// The program as started from the desktop: its own main, in a process of
// its own on the test's X server.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The signals a process ignores, from /proc/PID/status; nullopt once it is
// gone.
std::optional<unsigned long long> ignoredSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return std::nullopt;
}

TEST(AppMain, BrokenPipesDoNotEndTheProgram)
{
    const fs::path program = fs::path(LUMORA_BINARY_DIR) / "ui" / "lumora";
    if (!fs::exists(program))
        GTEST_SKIP() << "the program is not built in this build folder";
    char dir[] = "/tmp/lumora-main-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);

    // Standard output is a pipe whose reader has gone, as under a launcher
    // that quit; SIGPIPE starts at its default, which ends a process.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, dir);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);

    // From the start of main the program ignores SIGPIPE: waited for, as a
    // busy machine may take a while to get there.
    constexpr unsigned long long kPipeBit = 1ull << (SIGPIPE - 1);
    bool ignored = false;
    bool alive = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ignored && alive && std::chrono::steady_clock::now() < deadline) {
        const auto mask = ignoredSignals(pid);
        alive = mask.has_value() && ::waitpid(pid, nullptr, WNOHANG) == 0;
        ignored = mask && (*mask & kPipeBit) != 0;
        if (!ignored)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ignored) << (alive ? "SIGPIPE is not ignored" : "the program ended");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
