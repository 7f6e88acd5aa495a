#pragma once

// The kit's few direct calls to the X server, kept apart because the X11
// headers' macros (None, Bool, Status, ...) clash with Qt's names. Every
// function answers harmlessly (false, nothing) when the program does not run
// on X11.
namespace kit::x11 {

enum class Lock { Num, Caps };

[[nodiscard]] bool lockOn(Lock lock);
void setLock(Lock lock, bool on);

// True when a window manager (one that follows the desktop conventions)
// serves the screen; without one nobody maximises a window but the kit.
[[nodiscard]] bool windowManagerRuns();

} // namespace kit::x11
