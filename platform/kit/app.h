#pragma once

#include <cstdint>

// Small application-wide services of the kit.
namespace kit {

// Lets the window messages that are waiting run now (repaints, posted
// events, input), then returns. Used inside long operations so the screen
// stays current.
void SYSREFRESH();

// The default beep of the system.
void beep();
// How many times beep() has sounded in this process; a beep cannot be heard
// on a test's X server, so tests count them.
[[nodiscard]] std::uint64_t beepCount();

}  // namespace kit
