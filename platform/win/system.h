#pragma once

// The two system queries of start-up: the computer's name and the screen
// metrics.

#include "platform/win/types.h"

#include <functional>
#include <string>
#include <string_view>

namespace win {

// The longest computer name Windows keeps (the NetBIOS name).
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// Copies the computer's name, with its terminating zero, into buffer. On
// entry *size is the buffer's size in characters; on success it becomes the
// name's length without the zero and the result is TRUE. A buffer too small
// for the name and its zero gives FALSE, ERROR_BUFFER_OVERFLOW and the size
// needed (zero included) in *size; a null argument gives FALSE and
// ERROR_INVALID_PARAMETER. The name is the host name as Windows would show
// it: see computerNameFromHost.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);

// The computer name Windows derives from a host name: the first label only
// (the part before the first dot), at most MAX_COMPUTERNAME_LENGTH
// characters, letters in upper case.
[[nodiscard]] std::string computerNameFromHost(std::string_view host);

inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// A metric of the display. This layer does not talk to a display server: the
// GUI layer installs the source that measures the primary screen. Without a
// source, or for an index the source does not know, the result is 0, as
// Windows gives for an unknown index.
[[nodiscard]] int GetSystemMetrics(int index);

using SystemMetricsSource = std::function<int(int index)>;
// Installs the source of GetSystemMetrics (an empty function removes it).
void setSystemMetricsSource(SystemMetricsSource source);

} // namespace win
