#pragma once

#include <functional>
#include <string>

// The kit's handling of run-time errors. Every operator action that the kit
// starts (a button press, a menu item, a status-bar item, a dialog's action)
// runs through runAction: an error that nothing inside the action handled is
// shown in a stop box with its description and appended, with the date and
// time, to "Error.log" in the working directory; then the event loop goes
// on. The program never ends silently because of such an error.
namespace kit {

inline constexpr const char* kErrorLogName = "Error.log";
inline constexpr const char* kErrorTitle = "Error";

// Runs the action. True when it ended normally, false when an error escaped
// it and was reported.
bool runAction(const std::function<void()>& action) noexcept;

// Shows the stop box and writes the log entry for an error described by text
// (UTF-8). A log that cannot be written leaves the box alone.
void reportRuntimeError(const std::string& description) noexcept;

// The log entry reportRuntimeError appends: date and time, then the
// description, then a blank line.
[[nodiscard]] std::string errorLogEntry(const std::string& description,
                                        const std::string& dateTime);

} // namespace kit
