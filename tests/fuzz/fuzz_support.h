#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace dbf::fuzz {

// A private directory for the process's whole run, removed at exit, under
// TMPDIR; the engine reads files by path, so every input is written to a file
// in it first.
struct WorkDir {
    std::string path;
    WorkDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "lumora-fuzz-XXXXXX").string();
        if (!::mkdtemp(t.data()))
            std::abort();
        path = t;
    }
    ~WorkDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::string& workDir()
{
    static const WorkDir dir;
    return dir.path;
}

inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace dbf::fuzz
