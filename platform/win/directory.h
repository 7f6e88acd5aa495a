#pragma once

#include "platform/win/types.h"

namespace win {

// Makes one directory with default permissions (the process's umask).
// `security` is accepted for the call's shape and ignored. Returns TRUE on
// success; on failure returns FALSE and sets the last error:
// ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when a
// parent folder is missing, ERROR_ACCESS_DENIED when refused.
BOOL CreateDirectoryA(const char* path, void* security);

} // namespace win
