/*
 * Installs the build into a throwaway prefix and checks what arrives there: the desktop entry,
 * icon and metainfo, a program without debug data, and a launcher that starts the program in the
 * right folder. The fixture installs afresh for each test, so a test may alter the installed tree
 * without disturbing the others. Outside programs go through one spawn helper whose -1 means that
 * no exit code was obtained. SetUp and the two validator checks take that as a tool that is
 * absent, while another nonzero code fails the test.
 */
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Returns the exit code, or -1 when the program could not be spawned or was ended by a signal.
// `args` must hold at least the program name, since argv[0] is what gets looked up. A non-empty
// `env` replaces the whole environment; an empty one means the test's own is inherited.
int run(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    // The pointers borrow the strings of `args` and `env`, which both outlive the spawn. The cast
    // only satisfies the C signature.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (env.empty()) {
        for (char** e = environ; *e != nullptr; ++e) {
            envp.push_back(*e);
        }
    } else {
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; standard error stays inherited, so a tool's complaints
    // still reach the test log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number directly, and `pid` names no child then, so there is
    // nothing to wait for.
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, so a comparison with it fails rather than
// throws.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Installs the build into a temporary prefix and starts the installed
// launcher the way the desktop entry does.
class ResourcesInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, but TearDown still runs, with `m_dir`
        // empty.
        if (!fs::exists(fs::path(LUMORA_BINARY_DIR) / "ui" / "lumora")) {
            GTEST_SKIP() << "the program is not built in this build folder";
        }
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/lumora-install-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        // The prefix is a subfolder so that tests can keep files of their own in `m_dir`, outside
        // the installed tree.
        m_prefix = m_dir / "prefix";
        const int rc =
            run({"cmake", "--install", LUMORA_BINARY_DIR, "--prefix", m_prefix.string()});
        if (rc == -1) {
            GTEST_SKIP() << "cmake is not on PATH";
        }
        ASSERT_EQ(rc, 0);
    }

    void TearDown() override
    {
        // With an error code argument remove_all reports a failure there instead of throwing out
        // of TearDown.
        std::error_code ignored;
        if (!m_dir.empty()) {
            fs::remove_all(m_dir, ignored);
        }
    }

    fs::path m_dir;
    fs::path m_prefix;
};

// The names of the sections of an ELF file; empty when it is not one.
std::vector<std::string> elfSections(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    // The entry size must match because the section table is read below in one go as an array of
    // Elf64_Shdr.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(std::streamoff(header.e_shoff));
    in.read(reinterpret_cast<char*>(sections.data()),
            std::streamsize(sections.size() * sizeof(Elf64_Shdr)));
    // Catches a truncated table, and also a file with no sections, where any index is out of
    // range.
    if (!in || header.e_shstrndx >= sections.size())
        return {};
    // One section holds all names as null-terminated strings, and each sh_name is a byte offset
    // into it. With the bytes "\0.text\0.data\0", offset 1 gives ".text" and offset 7 gives
    // ".data".
    std::string names(sections[header.e_shstrndx].sh_size, '\0');
    in.seekg(std::streamoff(sections[header.e_shstrndx].sh_offset));
    in.read(names.data(), std::streamsize(names.size()));
    std::vector<std::string> result;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name < names.size())
            result.emplace_back(names.c_str() + section.sh_name);
    }
    return result;
}

TEST_F(ResourcesInstallTest, InstallsProgramLauncherDesktopEntryIconAndMetainfo)
{
    EXPECT_TRUE(fs::exists(m_prefix / "share/icons/hicolor/scalable/apps/org.lumora.Lumora.svg"));
    const fs::path entry = m_prefix / "share/applications/org.lumora.Lumora.desktop";
    ASSERT_TRUE(fs::exists(entry));
    const std::string text = readFile(entry);
    // The line breaks on both sides pin the whole line, so a longer path or extra arguments would
    // not match. The path lies in the temporary prefix, so the entry has to follow the prefix
    // given at install time.
    EXPECT_NE(text.find("\nExec=" + (m_prefix / "bin/lumora").string() + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nIcon=org.lumora.Lumora\n"), std::string::npos);
    const int rc = run({"desktop-file-validate", entry.string()});
    if (rc != -1) {
        EXPECT_EQ(rc, 0);
    }
    const fs::path metainfo = m_prefix / "share/metainfo/org.lumora.Lumora.metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    EXPECT_NE(readFile(metainfo).find(
                  "<launchable type=\"desktop-id\">org.lumora.Lumora.desktop</launchable>"),
              std::string::npos);
    const int valid = run({"appstreamcli", "validate", "--no-net", metainfo.string()});
    if (valid != -1) {
        EXPECT_EQ(valid, 0) << "appstreamcli validate";
    }
}

TEST_F(ResourcesInstallTest, InstalledProgramIsStripped)
{
    const std::vector<std::string> sections = elfSections(m_prefix / "libexec/lumora/lumora");
    // Without this stop an unreadable file would pass, as the loop below would have no names to
    // check.
    ASSERT_FALSE(sections.empty()) << "the installed program is not an ELF file";
    for (const std::string& name : sections) {
        EXPECT_FALSE(name.starts_with(".debug")) << name;
        EXPECT_NE(name, ".symtab");
    }
}

TEST_F(ResourcesInstallTest, LauncherStartsTheProgramInTheUsersDataFolder)
{
    // The installed program is swapped for a script that notes its working
    // folder: the real one would need a display and an operator.
    const fs::path program = m_prefix / "libexec/lumora/lumora";
    const fs::path record = m_dir / "cwd.txt";
    fs::remove(program);
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is started. A file made this way has no execute permission, hence the chmod.
    std::ofstream(program) << "#!/bin/sh\npwd > '" << record.string() << "'\n";
    ::chmod(program.c_str(), 0755);

    struct Case {
        std::string name;
        std::vector<std::string> env;
        fs::path expected;
    };
    // Each environment is complete, so an XDG_DATA_HOME of the person running the tests cannot
    // leak into the second case. Nothing here creates the home or xdg folders beforehand; the
    // launcher has to make the whole chain.
    const Case cases[] = {
        {"XDG_DATA_HOME set",
         {"PATH=/usr/bin:/bin", "HOME=" + (m_dir / "home").string(),
          "XDG_DATA_HOME=" + (m_dir / "xdg").string()},
         m_dir / "xdg/lumora"},
        {"default under HOME",
         {"PATH=/usr/bin:/bin", "HOME=" + (m_dir / "home").string()},
         m_dir / "home/.local/share/lumora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the record of the previous case could stand in for a program that was not
        // started.
        fs::remove(record);
        ASSERT_EQ(run({(m_prefix / "bin/lumora").string()}, c.env), 0);
        EXPECT_TRUE(fs::is_directory(c.expected)) << "the launcher makes the folder";
        EXPECT_EQ(readFile(record), c.expected.string() + "\n");
    }
}

} // namespace
