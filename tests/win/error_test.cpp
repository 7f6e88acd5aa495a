/*
 * Checks how errno values turn into Windows error numbers and how the last error is kept per
 * thread. A table of cases goes through both the plain conversion and the one that stores its
 * result, so the two must agree. The second test stores a value in one thread and reads it from
 * another.
 */
#include "platform/win/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>
#include <thread>

namespace {

TEST(LastError, MapsErrnoToWindowsNumbers)
{
    struct Case {
        std::string_view name;
        int err;
        win::DWORD expected;
    };
    // Several errno values share one Windows number: EACCES, EPERM and EBUSY give
    // ERROR_ACCESS_DENIED. The last row, 100000, checks the fallback, which is the number EIO also
    // gets.
    const Case cases[] = {
        {"none", 0, win::ERROR_SUCCESS},
        {"missing file", ENOENT, win::ERROR_FILE_NOT_FOUND},
        {"device node without device", ENXIO, win::ERROR_FILE_NOT_FOUND},
        {"missing folder on the way", ENOTDIR, win::ERROR_PATH_NOT_FOUND},
        {"permission", EACCES, win::ERROR_ACCESS_DENIED},
        {"operation not permitted", EPERM, win::ERROR_ACCESS_DENIED},
        {"device in use", EBUSY, win::ERROR_ACCESS_DENIED},
        {"bad descriptor", EBADF, win::ERROR_INVALID_HANDLE},
        {"invalid argument", EINVAL, win::ERROR_INVALID_PARAMETER},
        {"already exists", EEXIST, win::ERROR_ALREADY_EXISTS},
        {"disk full", ENOSPC, win::ERROR_DISK_FULL},
        {"name too long", ENAMETOOLONG, win::ERROR_FILENAME_EXCED_RANGE},
        {"too many open files", EMFILE, win::ERROR_TOO_MANY_OPEN_FILES},
        {"read-only file system", EROFS, win::ERROR_WRITE_PROTECT},
        {"device gone", EIO, win::ERROR_GEN_FAILURE},
        {"not a terminal", ENOTTY, win::ERROR_INVALID_FUNCTION},
        {"unknown", 100000, win::ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::errorFromErrno(c.err), c.expected);
        win::setLastErrorFromErrno(c.err);
        EXPECT_EQ(win::GetLastError(), c.expected);
    }
}

TEST(LastError, EachThreadHasItsOwn)
{
    win::SetLastError(win::ERROR_ACCESS_DENIED);
    // Starts at a value neither thread stores, so the check below fails if the other thread never
    // wrote here.
    win::DWORD seenByOther = 12345;
    std::thread other([&] {
        seenByOther = win::GetLastError();
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
    });
    // The join must come before the checks, because the other thread writes seenByOther by
    // reference.
    other.join();
    EXPECT_EQ(seenByOther, win::ERROR_SUCCESS);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

} // namespace
