#pragma once

// Test helpers for the data files: a private working directory that the test
// enters (the data files are found relative to the current directory), byte
// access to files, and the reference data files.

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "store/data_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace storetest {

namespace fs = std::filesystem;

inline fs::path fixtureDir()
{
    return fs::path(LUMORA_FIXTURES_DIR) / "xbase" / "ARQUIVOS";
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Equal bytes, or where the first difference lies (the files can be large).
inline ::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    auto byteAt = [](const std::string& s, std::size_t i) {
        return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
    };
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size()
           << ", first difference at offset " << at << " (" << byteAt(actual, at) << " against "
           << byteAt(expected, at) << ")";
}

// Every regular file of `dir` by name, with its bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path());
    }
    return files;
}

// A fresh directory under the system's temporary directory that becomes the
// current directory for the test's lifetime. On the way out every table of
// the program's workspace is closed, the old current directory comes back
// and the directory goes with everything in it. (Each test runs in a process
// of its own under ctest, so changing the current directory is safe.)
class WorkDir {
public:
    WorkDir()
    {
        m_previous = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "lumora-store-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = templ;
        fs::current_path(m_path);
    }
    ~WorkDir()
    {
        (void)dbf::workspace().closeAll();
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_path, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path data() const { return m_path / "ARQUIVOS"; }

    // Writable copies of the eighteen reference files in ARQUIVOS/.
    void copyFixtures() const
    {
        fs::create_directory(data());
        for (const auto& entry : fs::directory_iterator(fixtureDir())) {
            const fs::path target = data() / entry.path().filename();
            fs::copy_file(entry.path(), target);
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add);
        }
    }

private:
    fs::path m_previous;
    fs::path m_path;
};

// One stored message line of a panel.
struct Line {
    int posicao;
    std::string comando;
    std::string efeito;
    int tempo;
    std::string texto;
};

// Appends one line to an open line table, making it the current record.
inline void putLine(dbf::Table& arq, const Line& l)
{
    ASSERT_TRUE(arq.append().ok());
    ASSERT_TRUE(arq.putNumber("posicao", l.posicao).ok());
    ASSERT_TRUE(arq.putText("comando", l.comando).ok());
    ASSERT_TRUE(arq.putText("efeito", l.efeito).ok());
    ASSERT_TRUE(arq.putNumber("tempo", l.tempo).ok());
    ASSERT_TRUE(arq.putText("texto", l.texto).ok());
}

// Appends lines to panel `panel`'s line table (1 to 8), which VERARQ has
// made, and closes it again.
inline void addLines(int panel, const std::vector<Line>& lines)
{
    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::panelFiles(panel).table).ok());
    dbf::Table* arq = ws.table("ARQ");
    ASSERT_TRUE(arq->attachIndex(store::panelFiles(panel).index).ok());
    for (const Line& l : lines)
        putLine(*arq, l);
    ASSERT_TRUE(arq->commit().ok());
    ASSERT_TRUE(ws.close("ARQ").ok());
}

} // namespace storetest
