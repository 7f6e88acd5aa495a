#pragma once

// Runs part of a test in a forked process, as another running copy of the
// program or one that dies halfway would.

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs `child` in a forked process, which ends with child()'s result (or
// earlier, through _exit); returns its exit status, -1 when it did not exit.
template <typename F>
int inChild(F child)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(child());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
