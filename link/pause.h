#pragma once

#include <chrono>
#include <functional>

// The program's only waits of its own: a blocking pause of 4 seconds after a
// TCP transmission and around each panel's command in the date-and-time and
// clear runs.
//
// The pause blocks the calling thread, which is the program's only one: no
// event is handled while it lasts, so no key or click shortens it. Input that
// arrives meanwhile stays queued and is handled once the pause is over.
namespace lnk {

inline constexpr std::chrono::milliseconds kPauseLength{4000};

// Waits pauseLength() (4 seconds) without handling any event.
void blockingPause();

// The length every pause takes: kPauseLength unless a test set another.
[[nodiscard]] std::chrono::milliseconds pauseLength();

// Test-only: the length of every later pause (kPauseLength restores it).
void setPauseLengthForTests(std::chrono::milliseconds length);

// Test-only: called at the start of every pause, before it waits, so a test
// can see that a pause happened and what state the caller was in then. An
// empty function removes it.
void setPauseObserverForTests(std::function<void()> observer);

} // namespace lnk
