/*
 * Makes a directory through POSIX mkdir and reports the outcome as a Windows BOOL plus the
 * thread's last error, which a success resets to zero.
 */
#include "platform/win/directory.h"

#include "platform/win/error.h"

#include <sys/stat.h>

#include <cerrno>

namespace win {

BOOL CreateDirectoryA(const char* path, void* /*security*/)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::mkdir(path, 0777) == 0) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // Saved first, because later calls may overwrite errno.
    const int err = errno;
    // Windows answers these two differently from opening a file.
    if (err == EEXIST)
        SetLastError(ERROR_ALREADY_EXISTS);
    else if (err == ENOENT)
        SetLastError(ERROR_PATH_NOT_FOUND);
    else
        setLastErrorFromErrno(err);
    return FALSE;
}

} // namespace win
