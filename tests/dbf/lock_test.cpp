// Exclusive opening across two running processes: a forked child holds or
// tries the table while the parent does the other.
#include "dbf_test_util.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace dbf {
namespace {

using testsupport::inChild;

class Lock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(createTable(path, test::lineFields()).ok()); }

    test::TempDir dir;
    const std::string path = dir.file("ARQ001.DBC");
};

TEST_F(Lock, TableHeldHereCannotBeOpenedByAnotherProcess)
{
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", path).ok());
    const int code = inChild([&] {
        Workspace other;
        return static_cast<int>(other.open("ARQ", path).code());
    });
    EXPECT_EQ(code, static_cast<int>(Error::InUse));
    ASSERT_TRUE(ws.close("ARQ").ok());
    EXPECT_EQ(inChild([&] {
                  Workspace other;
                  return static_cast<int>(other.open("ARQ", path).code());
              }),
              static_cast<int>(Error::None));
}

TEST_F(Lock, TableHeldByAnotherProcessIsInUseHereUntilItEnds)
{
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only the parent's ends stay open there, so that a parent that fails
        // early and exits ends this child too instead of leaving it waiting.
        ::close(ready[0]);
        ::close(release[1]);
        Workspace other;
        const char ok = other.open("ARQ", path).ok() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    Workspace ws;
    Status st = ws.open("ARQ", path);
    EXPECT_EQ(st.code(), Error::InUse);
    EXPECT_NE(st.message().find("ARQ001.DBC"), std::string::npos);
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(ws.open("ARQ", path).ok());
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(Lock, PackedTableStaysExclusive)
{
    // Pack puts a new file in place of the old one: the new one must be held too.
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", path).ok());
    Table& t = *ws.table("ARQ");
    ASSERT_TRUE(t.append().ok());
    ASSERT_TRUE(t.pack().ok());
    const int code = inChild([&] {
        Workspace other;
        return static_cast<int>(other.open("ARQ", path).code());
    });
    EXPECT_EQ(code, static_cast<int>(Error::InUse));
    Workspace same;
    EXPECT_EQ(same.open("ARQ", path).code(), Error::InUse);
    ASSERT_TRUE(t.zap().ok());
    EXPECT_EQ(same.open("ARQ", path).code(), Error::InUse);
}

TEST_F(Lock, TablesLeftOpenInTheProgramsWorkAreasAreWrittenAtExit)
{
    const int code = inChild([&] {
        Table* t = workspace().open("ARQ", path).ok() ? workspace().table("ARQ") : nullptr;
        if (!t || !t->append().ok() || !t->commit().ok() || !t->append().ok() ||
            !t->putNumber("posicao", 7).ok())
            return 1;
        std::exit(0); // static destruction closes the table, after the engine's own statics
    });
    ASSERT_EQ(code, 0);
    Workspace ws;
    ASSERT_TRUE(ws.open("ARQ", path).ok());
    ASSERT_EQ(ws.table("ARQ")->recCount(), 2u);
    ASSERT_TRUE(ws.table("ARQ")->goTo(2).ok());
    EXPECT_EQ(ws.table("ARQ")->number("posicao"), 7);
}

} // namespace
} // namespace dbf
