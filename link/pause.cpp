#include "link/pause.h"

#include <thread>
#include <utility>

namespace lnk {

namespace {

std::chrono::milliseconds g_length = kPauseLength;
std::function<void()> g_observer;

} // namespace

void blockingPause()
{
    if (g_observer)
        g_observer();
    // sleep_until on the steady clock: a signal or a change of the wall clock
    // neither shortens nor stretches the pause.
    const auto end = std::chrono::steady_clock::now() + g_length;
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_until(end);
}

std::chrono::milliseconds pauseLength()
{
    return g_length;
}

void setPauseLengthForTests(std::chrono::milliseconds length)
{
    g_length = length;
}

void setPauseObserverForTests(std::function<void()> observer)
{
    g_observer = std::move(observer);
}

} // namespace lnk
