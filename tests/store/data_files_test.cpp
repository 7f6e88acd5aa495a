#include "store/data_files.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "tests/store/data_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using storetest::readFile;
using storetest::sameBytes;
using storetest::snapshot;
using storetest::WorkDir;
namespace fs = std::filesystem;

// Bare names without the directory, so that they compare directly with namesIn and with the keys
// of a snapshot. The count is two single files plus eight pairs of table and index: 2 + 8 * 2 =
// 18.
const std::vector<std::string> kEighteen = {
    "ARQCFG.SYS", "ENVIAR.DBC", "ARQ001.DBC", "ARQ001.I01", "ARQ002.DBC", "ARQ002.I01",
    "ARQ003.DBC", "ARQ003.I01", "ARQ004.DBC", "ARQ004.I01", "ARQ005.DBC", "ARQ005.I01",
    "ARQ006.DBC", "ARQ006.I01", "ARQ007.DBC", "ARQ007.I01", "ARQ008.DBC", "ARQ008.I01",
};

// Does not descend into subdirectories: a folder counts as one name. The set sorts the names, so
// the order in which the file system lists them does not matter.
std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A table's bytes without the date of last update (header bytes 1 to 3),
// which says when the file was written, not what it holds.
std::string withoutDate(std::string bytes)
{
    // The replacement covers positions 1 to 3, so at least four bytes are needed; a shorter string
    // comes back as it was. The length never changes: bytes 9 8 7 6 5 become 9 0 0 0 5.
    if (bytes.size() >= 4)
        bytes.replace(1, 3, 3, '\0');
    return bytes;
}

// An index's bytes without the stamp the engine keeps in reserved bytes of
// the order's header, which says in which state it last saw its table.
std::string withoutStamp(std::string bytes)
{
    const std::size_t at = dbf::cdx::kEncodedTagHeader + dbf::cdx::kHdrStamp;
    if (bytes.size() >= at + dbf::cdx::kStampSize)
        bytes.replace(at, dbf::cdx::kStampSize, dbf::cdx::kStampSize, '\0');
    return bytes;
}

// Every table can be opened, so none is left open by VERARQ (tables are
// opened exclusively).
void expectNothingOpen()
{
    dbf::Workspace& ws = dbf::workspace();
    EXPECT_FALSE(ws.isOpen("CFG"));
    EXPECT_FALSE(ws.isOpen("ENV"));
    for (const std::string path : {store::D00CFG, store::D00ENV}) {
        EXPECT_TRUE(ws.open("PROBE", path).ok()) << path << " is held open";
        (void)ws.close("PROBE");
    }
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        const std::string path = store::panelFiles(panel).table;
        EXPECT_TRUE(ws.open("PROBE", path).ok()) << path << " is held open";
        (void)ws.close("PROBE");
    }
}

// Gives one line per failure for the message of a failed assertion, and an empty string when there
// are none.
std::string failuresOf(const store::Result& r)
{
    std::string text;
    for (const store::Failure& f : r.failures)
        text += f.file + ": " + f.reason + "\n";
    return text;
}

// The ASSERT inside needs a void function and ends only this helper: after a wrong field count the
// calling test still goes on.
void expectLayout(const dbf::Table& t, const std::vector<dbf::FieldDef>& layout)
{
    // The loop indexes the table's fields up to the layout's size, so a table with fewer fields
    // must stop here or be read past its end.
    ASSERT_EQ(t.fields().size(), layout.size()) << t.path();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(t.path() + " field " + layout[i].name);
        // Looking the name up must lead back to the same position, so two swapped fields fail even
        // when their types and widths agree.
        EXPECT_EQ(t.fieldIndex(layout[i].name), static_cast<int>(i));
        EXPECT_EQ(t.fields()[i].type, layout[i].type);
        EXPECT_EQ(t.fields()[i].width, layout[i].width);
        EXPECT_EQ(t.fields()[i].decimals, 0);
    }
}

// The names are fixed when the program is built, before anything runs.
static_assert(std::string_view(store::D00CFG) == "ARQUIVOS/ARQCFG.SYS");
static_assert(std::string_view(store::panelFiles(8).index) == "ARQUIVOS/ARQ008.I01");

TEST(DataFiles, FileNamesKeepTheirCapitals)
{
    struct Case {
        std::string_view name;
        const char* value;
        std::string_view text;
    };
    const Case cases[] = {
        {"PDIRARQ", store::PDIRARQ, "ARQUIVOS/"},
        {"D00CFG", store::D00CFG, "ARQUIVOS/ARQCFG.SYS"},
        {"D00ENV", store::D00ENV, "ARQUIVOS/ENVIAR.DBC"},
        {"PNL001", store::PNL001, "ARQUIVOS/ARQ001.DBC"},
        {"PNL002", store::PNL002, "ARQUIVOS/ARQ002.DBC"},
        {"PNL003", store::PNL003, "ARQUIVOS/ARQ003.DBC"},
        {"PNL004", store::PNL004, "ARQUIVOS/ARQ004.DBC"},
        {"PNL005", store::PNL005, "ARQUIVOS/ARQ005.DBC"},
        {"PNL006", store::PNL006, "ARQUIVOS/ARQ006.DBC"},
        {"PNL007", store::PNL007, "ARQUIVOS/ARQ007.DBC"},
        {"PNL008", store::PNL008, "ARQUIVOS/ARQ008.DBC"},
        {"INL001", store::INL001, "ARQUIVOS/ARQ001.I01"},
        {"INL002", store::INL002, "ARQUIVOS/ARQ002.I01"},
        {"INL003", store::INL003, "ARQUIVOS/ARQ003.I01"},
        {"INL004", store::INL004, "ARQUIVOS/ARQ004.I01"},
        {"INL005", store::INL005, "ARQUIVOS/ARQ005.I01"},
        {"INL006", store::INL006, "ARQUIVOS/ARQ006.I01"},
        {"INL007", store::INL007, "ARQUIVOS/ARQ007.I01"},
        {"INL008", store::INL008, "ARQUIVOS/ARQ008.I01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(std::string_view(c.value), c.text);
    }
    // One accessor gives each panel its own pair.
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        SCOPED_TRACE(panel);
        EXPECT_EQ(std::string_view(store::panelFiles(panel).table), cases[2 + panel].text);
        EXPECT_EQ(std::string_view(store::panelFiles(panel).index), cases[10 + panel].text);
    }
    EXPECT_THROW((void)store::panelFiles(0), std::out_of_range);
    EXPECT_THROW((void)store::panelFiles(9), std::out_of_range);
}

TEST(DataFiles, EmptyDirectoryGetsTheEighteenFilesWithTheirLayouts)
{
    WorkDir dir;
    const store::Result r = store::VERARQ();
    ASSERT_TRUE(r.ok()) << failuresOf(r);

    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"ARQUIVOS"});
    EXPECT_EQ(namesIn(dir.data()), std::set<std::string>(kEighteen.begin(), kEighteen.end()));
    expectNothingOpen();

    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("CFG", store::D00CFG).ok());
    dbf::Table& cfg = *ws.table("CFG");
    expectLayout(cfg, store::kCfgFields);
    ASSERT_EQ(cfg.recCount(), 1u);
    ASSERT_TRUE(cfg.goTo(1).ok());
    EXPECT_EQ(cfg.number("BytesPnl"), 6000);
    EXPECT_EQ(cfg.text("portacom"), "1");
    EXPECT_EQ(cfg.number("qtdlinha"), 8);
    EXPECT_EQ(cfg.number("tambytes"), 12);
    EXPECT_EQ(cfg.text("finalcod"), "F");
    EXPECT_EQ(cfg.text("velocidR"), "R");
    EXPECT_EQ(cfg.text("velocidM"), "M");
    EXPECT_EQ(cfg.text("velocidL"), "L");
    EXPECT_EQ(cfg.text("pausacod"), "P");
    EXPECT_EQ(cfg.text("endTCPIP"), std::string(15, ' '));
    EXPECT_EQ(cfg.number("nPortaIP"), 0);
    EXPECT_TRUE(cfg.logical("vaicomm"));
    EXPECT_FALSE(cfg.logical("vaiTCPIP"));

    ASSERT_TRUE(ws.open("ENV", store::D00ENV).ok());
    expectLayout(*ws.table("ENV"), store::kEnvFields);
    EXPECT_EQ(ws.table("ENV")->recCount(), 0u);
    EXPECT_FALSE(ws.table("ENV")->hasOrder());

    for (int p = 0; p < store::kPanelCount; ++p) {
        SCOPED_TRACE(store::panelFiles(p + 1).table);
        ASSERT_TRUE(ws.open("ARQ", store::panelFiles(p + 1).table).ok());
        dbf::Table& arq = *ws.table("ARQ");
        expectLayout(arq, store::kArqFields);
        EXPECT_EQ(arq.recCount(), 0u);
        ASSERT_TRUE(arq.attachIndex(store::panelFiles(p + 1).index).ok());
        EXPECT_TRUE(arq.hasOrder());
        EXPECT_FALSE(arq.orderRebuilt());
        EXPECT_EQ(arq.keyCount(), 0u);
        ASSERT_TRUE(ws.close("ARQ").ok());
    }
}

TEST(DataFiles, NewTablesMatchTheReferenceFilesByteForByte)
{
    WorkDir dir;
    ASSERT_TRUE(store::VERARQ().ok());
    // The reference tables that hold what a first start writes: the default
    // configuration record, the empty send table, the empty line tables.
    for (const std::string name : {"ARQCFG.SYS", "ENVIAR.DBC", "ARQ001.DBC", "ARQ004.DBC",
                                   "ARQ006.DBC", "ARQ007.DBC", "ARQ008.DBC"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(withoutDate(readFile(dir.data() / name)),
                              withoutDate(readFile(storetest::fixtureDir() / name))));
    }
    // Every new line table is the same empty table.
    for (int p = 1; p < store::kPanelCount; ++p) {
        EXPECT_TRUE(sameBytes(withoutDate(readFile(store::panelFiles(p + 1).table)),
                              withoutDate(readFile(store::PNL001))));
    }
}

TEST(DataFiles, NewIndexesMatchTheReferenceIndexOfAnEmptyTable)
{
    WorkDir dir;
    ASSERT_TRUE(store::VERARQ().ok());
    for (const int p : {1, 4, 6, 7, 8}) {
        const std::string name = "ARQ00" + std::to_string(p) + ".I01";
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(withoutStamp(readFile(dir.data() / name)),
                              readFile(storetest::fixtureDir() / name)));
    }
}

TEST(DataFiles, AllFilesPresentChangesNoByte)
{
    WorkDir dir;
    dir.copyFixtures();
    // Bytes and write times are both taken before the call. The bytes show a changed content, the
    // times a file that was rewritten with the same content.
    const auto before = snapshot(dir.data());
    std::map<std::string, fs::file_time_type> times;
    for (const auto& [name, bytes] : before)
        times[name] = fs::last_write_time(dir.data() / name);

    const store::Result r = store::VERARQ();
    ASSERT_TRUE(r.ok()) << failuresOf(r);

    const auto after = snapshot(dir.data());
    // Equal counts, together with finding each earlier name below, prove that no file was added or
    // lost.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(sameBytes(after.at(name), bytes)) << name;
    for (const auto& [name, time] : times)
        EXPECT_EQ(fs::last_write_time(dir.data() / name), time) << name << " was written";
    // Comes last because it opens the tables itself, which must not be able to disturb the bytes
    // and times compared above.
    expectNothingOpen();
}

TEST(DataFiles, EachMissingFileIsMadeAlone)
{
    for (const std::string& missing : kEighteen) {
        SCOPED_TRACE(missing);
        WorkDir dir;
        dir.copyFixtures();
        const auto before = snapshot(dir.data());
        fs::remove(dir.data() / missing);

        const store::Result r = store::VERARQ();
        ASSERT_TRUE(r.ok()) << failuresOf(r);
        const auto after = snapshot(dir.data());
        ASSERT_EQ(after.size(), before.size());

        // A new line table takes a new index with it; nothing else changes.
        std::set<std::string> made = {missing};
        if (missing.starts_with("ARQ0") && missing.ends_with(".DBC"))
            made.insert(missing.substr(0, 6) + ".I01");
        for (const auto& [name, bytes] : before) {
            if (!made.count(name)) {
                EXPECT_TRUE(sameBytes(after.at(name), bytes)) << name << " changed";
            }
        }
        // A new table is what a first start writes: the reference configuration
        // and send table, or an empty line table.
        if (!missing.ends_with(".I01")) {
            const std::string like = missing.starts_with("ARQ0") ? "ARQ001.DBC" : missing;
            EXPECT_TRUE(sameBytes(withoutDate(after.at(missing)),
                                  withoutDate(readFile(storetest::fixtureDir() / like))));
        } else if (missing != "ARQ003.I01") {
            // An index of one leaf node comes out as the reference engine
            // wrote it; ARQ003's many levels are split where this engine
            // splits them.
            EXPECT_TRUE(sameBytes(withoutStamp(after.at(missing)), before.at(missing)));
        }
        expectNothingOpen();
    }
}

TEST(DataFiles, MissingConfigurationIsMadeWithItsDefaultRecord)
{
    WorkDir dir;
    dir.copyFixtures();
    fs::remove(dir.data() / "ARQCFG.SYS");
    ASSERT_TRUE(store::VERARQ().ok());
    EXPECT_TRUE(sameBytes(withoutDate(readFile(store::D00CFG)),
                          withoutDate(readFile(storetest::fixtureDir() / "ARQCFG.SYS"))));
    expectNothingOpen();
    // The opener leaves CFG open, so it can be tried only after the check that VERARQ left nothing
    // open.
    EXPECT_TRUE(store::ABRECFG().ok());
    EXPECT_TRUE(dbf::workspace().isOpen("CFG"));
}

TEST(DataFiles, MissingIndexIsBuiltFromTheRecordsTheTableHolds)
{
    WorkDir dir;
    dir.copyFixtures();
    fs::remove(store::INL002);
    const std::string table = readFile(store::PNL002);
    ASSERT_TRUE(store::VERARQ().ok());
    // The date is not masked, so building the index must not even touch the table's header.
    EXPECT_TRUE(sameBytes(readFile(store::PNL002), table));

    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::PNL002).ok());
    dbf::Table& arq = *ws.table("ARQ");
    ASSERT_TRUE(arq.attachIndex(store::INL002).ok());
    EXPECT_FALSE(arq.orderRebuilt());
    // posicao 1, 2, then the two lines at 3 in record order; the deleted
    // record 3 (also at 3) is indexed but hidden.
    std::vector<std::uint32_t> recs;
    // Walks the table in index order and notes the record numbers. The status ends the loop on an
    // error, eof() at the normal end.
    for (dbf::Status s = arq.goTop(); s.ok() && !arq.eof(); s = arq.skip())
        recs.push_back(arq.recNo());
    // Record 2 has position 1 and record 1 has position 2, so the index order differs from the
    // record order and a walk that ignored the index would fail.
    EXPECT_EQ(recs, (std::vector<std::uint32_t>{2, 1, 4, 5}));
    ws.setDeletedHidden(false);
    recs.clear();
    for (dbf::Status s = arq.goTop(); s.ok() && !arq.eof(); s = arq.skip())
        recs.push_back(arq.recNo());
    // With deleted records shown, record 3 appears between 1 and 4, because equal positions are
    // ordered by record number.
    EXPECT_EQ(recs, (std::vector<std::uint32_t>{2, 1, 3, 4, 5}));
    // The setting belongs to the shared workspace, so it is put back for whatever uses that
    // workspace next.
    ws.setDeletedHidden(true);
}

TEST(DataFiles, BigMissingIndexIsBuiltInPositionOrder)
{
    WorkDir dir;
    dir.copyFixtures();
    fs::remove(store::INL003);
    ASSERT_TRUE(store::VERARQ().ok());
    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::PNL003).ok());
    dbf::Table& arq = *ws.table("ARQ");
    ASSERT_TRUE(arq.attachIndex(store::INL003).ok());
    double last = -1;
    std::uint32_t lastRec = 0;
    std::uint32_t count = 0;
    for (dbf::Status s = arq.goTop(); s.ok() && !arq.eof(); s = arq.skip()) {
        const double pos = arq.number("posicao");
        ASSERT_TRUE(pos > last || (pos == last && arq.recNo() > lastRec))
            << "record " << arq.recNo();
        last = pos;
        lastRec = arq.recNo();
        ++count;
    }
    EXPECT_EQ(count, arq.keyCount());
    EXPECT_EQ(count, 999u);
}

TEST(DataFiles, MissingLineTableGetsAFreshIndexWithoutStaleKeys)
{
    WorkDir dir;
    dir.copyFixtures();
    fs::remove(store::PNL002); // its index, with keys of five records, stays
    ASSERT_TRUE(store::VERARQ().ok());

    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::PNL002).ok());
    dbf::Table& arq = *ws.table("ARQ");
    EXPECT_EQ(arq.recCount(), 0u);
    ASSERT_TRUE(arq.attachIndex(store::INL002).ok());
    EXPECT_FALSE(arq.orderRebuilt());
    EXPECT_EQ(arq.keyCount(), 0u);
    ASSERT_TRUE(arq.goTop().ok());
    EXPECT_TRUE(arq.eof());
    ASSERT_TRUE(ws.close("ARQ").ok());
    // The index of an empty line table, its order named after its file: the
    // tag name is the one key of the tag directory, at 0x5FA.
    constexpr std::size_t kTagNameOffset = 0x5FA;
    EXPECT_TRUE(sameBytes(
        withoutStamp(readFile(store::INL002)),
        readFile(storetest::fixtureDir() / "ARQ001.I01").replace(kTagNameOffset, 6, "ARQ002")));
}

TEST(DataFiles, FailuresNameTheFileAndGoOnWithTheRest)
{
    WorkDir dir;
    dir.copyFixtures();
    // A line table that is no table, with its index missing: its index cannot
    // be built. Another copy of the program holds panel 5's table, whose
    // index is missing too.
    storetest::writeFile(store::PNL003, "not a table");
    fs::remove(store::INL003);
    fs::remove(store::INL005);
    fs::remove(store::INL007);
    // A separate workspace in the same process is enough to hold the table exclusively, and the
    // shared workspace then gets InUse.
    dbf::Workspace other;
    ASSERT_TRUE(other.open("HELD", store::PNL005).ok());

    const store::Result r = store::VERARQ();
    // The failures are expected in panel order, 3 before 5. The exact count must hold before the
    // entries are read by index.
    ASSERT_EQ(r.failures.size(), 2u) << failuresOf(r);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failures[0].file, store::PNL003);
    EXPECT_EQ(r.failures[0].code, dbf::Error::NotATable);
    EXPECT_NE(r.failures[0].reason.find("ARQ003.DBC"), std::string::npos) << r.failures[0].reason;
    // The failure names the table that could not be opened, although the file VERARQ had to make
    // is its index.
    EXPECT_EQ(r.failures[1].file, store::PNL005);
    EXPECT_EQ(r.failures[1].code, dbf::Error::InUse);
    // A failed build must not leave an index behind, since on the next start a file that exists
    // would not count as missing.
    EXPECT_FALSE(fs::exists(store::INL003));
    EXPECT_FALSE(fs::exists(store::INL005));
    EXPECT_TRUE(fs::exists(store::INL007)) << "the panels after a failure are still served";
    // The alias VERARQ must be free again after the failures, not only after a clean run.
    EXPECT_FALSE(dbf::workspace().isOpen("VERARQ"));
}

// The eighteen files of a fresh start in `data`, byte for byte (tables
// without their date of last update, indexes without their stamp).
void expectFreshStart(const fs::path& data, const std::map<std::string, std::string>& fresh)
{
    EXPECT_EQ(namesIn(data), std::set<std::string>(kEighteen.begin(), kEighteen.end()));
    for (const auto& [name, bytes] : fresh) {
        SCOPED_TRACE(name);
        const auto same = name.ends_with(".I01") ? withoutStamp : withoutDate;
        EXPECT_TRUE(sameBytes(same(readFile(data / name)), same(bytes)));
    }
}

// A first start killed before any one of its changes to the disk: the next
// start gives what a fresh start gives, the default configuration record
// included. The kill is the process ending at once (_exit) inside the write
// layer, before the call that was to come, as a power cut or a kill there would.
TEST(DataFiles, FirstStartKilledAtAnyChangeIsCompletedByTheNextStart)
{
    std::map<std::string, std::string> fresh;
    int calls = 0;
    {
        WorkDir dir;
        dbf::io::setFaultHook([&](dbf::io::Op, const std::string&) {
            ++calls;
            return false;
        });
        const store::Result r = store::VERARQ();
        dbf::io::setFaultHook({});
        ASSERT_TRUE(r.ok()) << failuresOf(r);
        fresh = snapshot(dir.data());
    }
    ASSERT_EQ(fresh.size(), kEighteen.size());
    for (int k = 0; k < calls; ++k) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        WorkDir dir;
        const int exit = testsupport::inChild([k] {
            int n = 0;
            dbf::io::setFaultHook([&](dbf::io::Op, const std::string&) {
                if (n++ == k)
                    ::_exit(0);
                return false;
            });
            (void)store::VERARQ();
            return 1;
        });
        ASSERT_EQ(exit, 0);
        const store::Result r = store::VERARQ();
        ASSERT_TRUE(r.ok()) << failuresOf(r);
        expectFreshStart(dir.data(), fresh);
        expectNothingOpen();
    }
}

// Two copies of the program started at the same moment on an empty folder:
// each takes the files the other made as made, neither reports a failure,
// and the folder holds the files of one fresh start.
TEST(DataFiles, TwoCopiesStartingTogetherBothSucceed)
{
    std::map<std::string, std::string> fresh;
    {
        WorkDir dir;
        ASSERT_TRUE(store::VERARQ().ok());
        fresh = snapshot(dir.data());
    }
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WorkDir dir;
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> copies;
        for (int copy = 0; copy < 2; ++copy) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                char start = 0;
                // Both wait here until the parent lets them go together.
                if (::read(go[0], &start, 1) != 1)
                    ::_exit(2);
                const store::Result r = store::VERARQ();
                if (!r.ok())
                    std::fprintf(stderr, "%s", failuresOf(r).c_str());
                ::_exit(r.ok() ? 0 : 1);
            }
            copies.push_back(pid);
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[1]);
        for (const pid_t pid : copies) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a copy reported a failure";
        }
        expectFreshStart(dir.data(), fresh);
        const auto before = snapshot(dir.data());
        ASSERT_TRUE(store::VERARQ().ok());
        EXPECT_EQ(snapshot(dir.data()), before);
    }
}

// Links planted in the data folder by anyone who can write there, pointing
// at a file the operator can write: the start writes nothing into it, and a
// link under a data file's own name stays a link, reported.
TEST(DataFiles, PlantedLinksNeverReceiveAByte)
{
    WorkDir dir;
    const fs::path victim = dir.path() / "victim";
    storetest::writeFile(victim, "the operator's own file\n");
    fs::create_directory(dir.data());
    for (const char* name :
         {"ARQCFG.SYS.tmp", "ENVIAR.DBC.tmp", "ARQ001.DBC.tmp", "ARQ002.I01.tmp"})
        fs::create_symlink(victim, dir.data() / name);
    const store::Result first = store::VERARQ();
    ASSERT_TRUE(first.ok()) << failuresOf(first);
    EXPECT_EQ(namesIn(dir.data()), std::set<std::string>(kEighteen.begin(), kEighteen.end()));
    EXPECT_EQ(readFile(victim), "the operator's own file\n");

    // The index of a line table that has to be made again is a link.
    fs::remove(store::PNL002);
    fs::remove(store::INL002);
    fs::create_symlink(victim, store::INL002);
    const store::Result r = store::VERARQ();
    ASSERT_EQ(r.failures.size(), 1u) << failuresOf(r);
    EXPECT_EQ(r.failures[0].file, store::INL002);
    EXPECT_EQ(r.failures[0].code, dbf::Error::Link);
    EXPECT_TRUE(fs::is_symlink(store::INL002));
    EXPECT_EQ(readFile(victim), "the operator's own file\n");
    expectNothingOpen();
}

TEST(DataFiles, DataDirectoryBlockedByAFileIsReported)
{
    WorkDir dir;
    storetest::writeFile(dir.data(), "a file where the folder should be");
    const store::Result r = store::VERARQ();
    ASSERT_EQ(r.failures.size(), 1u) << failuresOf(r);
    EXPECT_EQ(r.failures[0].file, store::PDIRARQ);
    EXPECT_EQ(r.failures[0].code, dbf::Error::NotAFolder);
    EXPECT_NE(r.failures[0].reason.find("ARQUIVOS"), std::string::npos);
    EXPECT_EQ(readFile(dir.data()), "a file where the folder should be");
}

TEST(DataFiles, OpenersDoNothingWhenTheirAliasIsOpen)
{
    struct Case {
        std::string_view name;
        store::Result (*opener)();
        const char* alias;
        const char* path;
    };
    const Case cases[] = {
        {"ABRECFG", &store::ABRECFG, "CFG", store::D00CFG},
        {"ABREENV", &store::ABREENV, "ENV", store::D00ENV},
    };
    WorkDir dir;
    dir.copyFixtures();
    const auto before = snapshot(dir.data());
    dbf::Workspace& ws = dbf::workspace();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        ASSERT_TRUE(c.opener().ok());
        dbf::Table* first = ws.table(c.alias);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->path(), c.path);
        // Past the end, where a fresh open would not leave it.
        ASSERT_TRUE(first->goBottom().ok());
        (void)first->skip();
        ASSERT_TRUE(first->eof());
        const std::uint32_t moved = first->recNo();
        // The second call leaves the open table alone, record pointer included.
        EXPECT_TRUE(c.opener().ok());
        EXPECT_EQ(ws.table(c.alias), first);
        EXPECT_EQ(first->recNo(), moved);
        EXPECT_TRUE(first->eof());
    }
    ASSERT_TRUE(ws.closeAll().ok());
    const auto after = snapshot(dir.data());
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(sameBytes(after.at(name), bytes)) << name;
}

TEST(DataFiles, OpenersReportWhyTheTableDidNotOpen)
{
    struct Case {
        std::string_view name;
        store::Result (*opener)();
        const char* path;
        bool remove; // else held by another copy of the program
        dbf::Error code;
    };
    const Case cases[] = {
        {"configuration missing", &store::ABRECFG, store::D00CFG, true, dbf::Error::NotFound},
        {"send table missing", &store::ABREENV, store::D00ENV, true, dbf::Error::NotFound},
        {"configuration held", &store::ABRECFG, store::D00CFG, false, dbf::Error::InUse},
        {"send table held", &store::ABREENV, store::D00ENV, false, dbf::Error::InUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        WorkDir dir;
        dir.copyFixtures();
        dbf::Workspace other;
        if (c.remove) {
            fs::remove(c.path);
        } else {
            ASSERT_TRUE(other.open("HELD", c.path).ok());
        }
        const store::Result r = c.opener();
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(r.failures[0].file, c.path);
        EXPECT_EQ(r.failures[0].code, c.code);
        EXPECT_FALSE(r.failures[0].reason.empty());
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
    }
}

} // namespace
