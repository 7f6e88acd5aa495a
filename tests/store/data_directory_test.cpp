/*
 * Runs CreateDirectoryA through a table of situations inside a temporary working directory and
 * checks both its result and the last error it leaves.
 */
#include "platform/win/directory.h"
#include "platform/win/error.h"
#include "tests/store/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The call VERARQ makes the data directory with: its answer and last error
// for each situation it meets.
TEST(DataDirectory, CreateDirectoryAnswersAsWindowsDoes)
{
    storetest::WorkDir dir;
    storetest::writeFile(dir.path() / "FILE", "x");
    struct Case {
        std::string_view name;
        const char* path;
        win::BOOL result;
        win::DWORD error;
    };
    // Order matters: the first case creates the folder that the second then finds in place.
    const Case cases[] = {
        {"new folder", "ARQUIVOS", win::TRUE, win::ERROR_SUCCESS},
        {"folder exists", "ARQUIVOS", win::FALSE, win::ERROR_ALREADY_EXISTS},
        {"a file has the name", "FILE", win::FALSE, win::ERROR_ALREADY_EXISTS},
        {"parent missing", "NONE/ARQUIVOS", win::FALSE, win::ERROR_PATH_NOT_FOUND},
        {"no name", nullptr, win::FALSE, win::ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // A value no case expects, so a call that leaves the last error untouched fails the check,
        // even on success.
        win::SetLastError(12345);
        EXPECT_EQ(win::CreateDirectoryA(c.path, nullptr), c.result);
        EXPECT_EQ(win::GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "ARQUIVOS"));
}

} // namespace
