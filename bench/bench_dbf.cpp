// What an operator's actions do to a panel's line table, step for step, at
// 10, 100 and 999 lines (998 for an insert, which needs a free position):
// open the table with its index, walk every line,
// insert a line at position 1, delete the line just inserted, copy every
// line to the send table. Each figure is per operation. The syncs each
// operation makes are counted through the engine's write layer: "syncs" are
// data syncs (fdatasync) of a table or index, "dirSyncs" the renames that
// sync a directory (a pack's new file taking its name).
#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<dbf::FieldDef> kLineFields = {{"posicao", dbf::FieldType::Numeric, 3, 0},
                                                {"comando", dbf::FieldType::Character, 14, 0},
                                                {"efeito", dbf::FieldType::Character, 1, 0},
                                                {"tempo", dbf::FieldType::Numeric, 1, 0},
                                                {"texto", dbf::FieldType::Character, 256, 0}};

const std::vector<dbf::FieldDef> kSendFields = {{"posicao", dbf::FieldType::Numeric, 4, 0},
                                                {"comando", dbf::FieldType::Character, 14, 0},
                                                {"efeito", dbf::FieldType::Character, 1, 0},
                                                {"tempo", dbf::FieldType::Numeric, 2, 0},
                                                {"conteudo", dbf::FieldType::Character, 256, 0}};

void check(const dbf::Status& st, benchmark::State& state)
{
    if (!st.ok())
        state.SkipWithError(st.message().c_str());
}

void syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Counts the syncs of the engine while it lives.
class SyncCounter {
public:
    SyncCounter()
    {
        dbf::io::setFaultHook([this](dbf::io::Op op, const std::string&) {
            if (!m_counting)
                return false;
            if (op == dbf::io::Op::Sync)
                ++m_syncs;
            else if (op == dbf::io::Op::Rename)
                ++m_dirSyncs;
            return false;
        });
    }
    ~SyncCounter() { dbf::io::setFaultHook({}); }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    void count(bool on) { m_counting = on; }
    // Per operation, as benchmark counters.
    void report(benchmark::State& state) const
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["syncs"] = n > 0 ? static_cast<double>(m_syncs) / n : 0;
        state.counters["dirSyncs"] = n > 0 ? static_cast<double>(m_dirSyncs) / n : 0;
    }

private:
    bool m_counting = false;
    long m_syncs = 0;
    long m_dirSyncs = 0;
};

// A directory holding a line table of `lines` lines with its index, made once
// per size, and a scratch directory each benchmark copies it into.
class Fixture {
public:
    explicit Fixture(int lines)
    {
        std::string templ = (fs::temp_directory_path() / "lumora-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            std::abort();
        m_dir = templ;
        (void)dbf::createTable(base("ARQ001.DBC"), kLineFields);
        dbf::Workspace ws;
        (void)ws.open("ARQ", base("ARQ001.DBC"));
        dbf::Table& t = *ws.table("ARQ");
        (void)t.createIndex(base("ARQ001.I01"), "posicao");
        for (int i = 1; i <= lines; ++i) {
            (void)t.append();
            (void)t.putNumber("posicao", i);
            (void)t.putText("comando", "Rolar");
            (void)t.putText("efeito", "R");
            (void)t.putNumber("tempo", i % 10);
            (void)t.putText("texto", std::string(200, static_cast<char>('A' + i % 26)));
        }
        (void)ws.closeAll();
        fs::create_directory(m_dir / "work");
        (void)dbf::createTable(work("ENVIAR.DBC"), kSendFields);
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string base(const std::string& name) const { return (m_dir / name).string(); }
    std::string work(const std::string& name) const { return (m_dir / "work" / name).string(); }

    // Fresh copies of the line table and its index in the scratch directory,
    // with their times, as the program's own files stand between two runs,
    // and on the disk before anything is timed.
    void reset() const
    {
        for (const char* f : {"ARQ001.DBC", "ARQ001.I01"}) {
            fs::copy_file(base(f), work(f), fs::copy_options::overwrite_existing);
            fs::last_write_time(work(f), fs::last_write_time(base(f)));
            syncFile(work(f));
        }
        syncFile((m_dir / "work").string());
    }

    // Opens the scratch copy as ARQ with its index, as the line editor does.
    dbf::Status open(dbf::Workspace& ws) const
    {
        dbf::Status st = ws.open("ARQ", work("ARQ001.DBC"));
        if (st.ok())
            st = ws.table("ARQ")->attachIndex(work("ARQ001.I01"), "posicao");
        return st;
    }

private:
    fs::path m_dir;
};

const Fixture& fixture(int lines)
{
    static std::vector<std::unique_ptr<Fixture>> made(1000);
    if (!made[static_cast<std::size_t>(lines)])
        made[static_cast<std::size_t>(lines)] = std::make_unique<Fixture>(lines);
    return *made[static_cast<std::size_t>(lines)];
}

void lineSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(100)->Arg(999)->Unit(benchmark::kMillisecond);
}

// The editor's writes: each runs on fresh copies synced beforehand, which
// costs more than the step timed; a fixed count bounds the run. An insert
// needs room for one more position, so the largest table is 998 lines.
void editorWrites(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(100)->Arg(998)->Unit(benchmark::kMillisecond)->Iterations(200);
}

// The line editor opening its table: open, attach the index, close.
void BM_OpenWithIndex(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    f.reset();
    for (auto _ : state) {
        dbf::Workspace ws;
        check(f.open(ws), state);
        check(ws.closeAll(), state);
    }
}
BENCHMARK(BM_OpenWithIndex)->Apply(lineSizes);

// Every line in index order on a table just opened, reading each line's
// fields as the browse does; the first move reads the order's keys.
void BM_WalkIndexOrder(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    f.reset();
    for (auto _ : state) {
        state.PauseTiming();
        dbf::Workspace ws;
        check(f.open(ws), state);
        dbf::Table& t = *ws.table("ARQ");
        state.ResumeTiming();
        double sum = 0;
        for (check(t.goTop(), state); !t.eof(); check(t.skip(), state))
            sum += t.number("posicao") + static_cast<double>(t.text("texto").size());
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        check(ws.closeAll(), state);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WalkIndexOrder)->Apply(lineSizes);

// The line editor's insert at position 1: descending walk raising every
// position at or above it, the new line, commit, back to the top.
void insertAt1(dbf::Table& t, benchmark::State& state)
{
    t.setDescending(true);
    for (check(t.goTop(), state); !t.eof(); check(t.skip(), state)) {
        if (t.number("posicao") >= 1)
            check(t.putNumber("posicao", t.number("posicao") + 1), state);
    }
    check(t.append(), state);
    check(t.putNumber("posicao", 1), state);
    check(t.putText("comando", "Fixa"), state);
    check(t.putText("texto", "nova linha"), state);
    check(t.commit(), state);
    t.setDescending(false);
    check(t.goTop(), state);
}

// The line editor's delete of the line on top (the one just inserted): mark
// it, pack, renumber 1..n in order, commit, back to the top.
void deleteTop(dbf::Table& t, benchmark::State& state)
{
    check(t.goTop(), state);
    check(t.deleteRecord(), state);
    check(t.pack(), state);
    int n = 0;
    for (check(t.goTop(), state); !t.eof(); check(t.skip(), state))
        check(t.putNumber("posicao", ++n), state);
    check(t.commit(), state);
    check(t.goTop(), state);
}

// The editor has its table open and on screen before the operator acts.
void openOnScreen(const Fixture& f, dbf::Workspace& ws, benchmark::State& state)
{
    f.reset();
    check(f.open(ws), state);
    check(ws.table("ARQ")->goTop(), state);
}

// Times `act` on the table the editor has on screen, each time on fresh
// copies of the files, after `before` (untimed) has run on them.
template <typename Before, typename Act>
void timeEditorAction(benchmark::State& state, Before before, Act act)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    SyncCounter syncs;
    for (auto _ : state) {
        state.PauseTiming();
        dbf::Workspace ws;
        openOnScreen(f, ws, state);
        before(*ws.table("ARQ"), state);
        syncs.count(true);
        state.ResumeTiming();
        act(*ws.table("ARQ"), state);
        state.PauseTiming();
        syncs.count(false);
        check(ws.closeAll(), state);
        state.ResumeTiming();
    }
    syncs.report(state);
}

void nothing(dbf::Table&, benchmark::State&)
{}

void BM_InsertAtPosition1(benchmark::State& state)
{
    timeEditorAction(state, nothing, insertAt1);
}
BENCHMARK(BM_InsertAtPosition1)->Apply(editorWrites);

void BM_DeleteInsertedLine(benchmark::State& state)
{
    timeEditorAction(state, insertAt1, deleteTop);
}
BENCHMARK(BM_DeleteInsertedLine)->Apply(editorWrites);

// Both in one, as the other engine's figure counts them.
void BM_InsertThenDelete(benchmark::State& state)
{
    timeEditorAction(state, nothing, [](dbf::Table& t, benchmark::State& st) {
        insertAt1(t, st);
        deleteTop(t, st);
    });
}
BENCHMARK(BM_InsertThenDelete)->Apply(editorWrites);

// Sending a panel: empty the send table, copy every line into it in index
// order, commit.
void BM_CopyToSendTable(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    dbf::Workspace ws;
    openOnScreen(f, ws, state);
    check(ws.open("ENV", f.work("ENVIAR.DBC")), state);
    dbf::Table& arq = *ws.table("ARQ");
    dbf::Table& env = *ws.table("ENV");
    SyncCounter syncs;
    syncs.count(true);
    for (auto _ : state) {
        check(env.zap(), state);
        for (check(arq.goTop(), state); !arq.eof(); check(arq.skip(), state)) {
            check(env.append(), state);
            check(env.putNumber("posicao", arq.number("posicao")), state);
            check(env.putText("conteudo", arq.text("texto")), state);
            check(env.putText("comando", arq.text("comando")), state);
            check(env.putText("efeito", arq.text("efeito")), state);
            check(env.putNumber("tempo", arq.number("tempo")), state);
        }
        check(env.commit(), state);
    }
    syncs.count(false);
    syncs.report(state);
}
BENCHMARK(BM_CopyToSendTable)->Apply(lineSizes);

// Appends to a table with its order attached, as a bulk load makes them:
// positions rising, or scrambled, one commit at the end. Per append.
void BM_AppendWithOrder(benchmark::State& state)
{
    const std::uint32_t lines = static_cast<std::uint32_t>(state.range(0));
    const bool scrambled = state.range(1) != 0;
    std::string templ = (fs::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data()))
        std::abort();
    const fs::path dir = templ;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(dir / "T.DBF", ec);
        fs::remove(dir / "T.CDX", ec);
        check(dbf::createTable((dir / "T.DBF").string(), kLineFields), state);
        dbf::Workspace ws;
        check(ws.open("T", (dir / "T.DBF").string()), state);
        dbf::Table& t = *ws.table("T");
        check(t.createIndex((dir / "T.CDX").string(), "posicao"), state);
        state.ResumeTiming();
        for (std::uint32_t i = 0; i < lines; ++i) {
            check(t.append(), state);
            check(t.putNumber("posicao", scrambled ? (i * 7919u) % 997u : i % 1000u), state);
            check(t.putText("texto", "linha"), state);
        }
        check(t.commit(), state);
        state.PauseTiming();
        check(ws.closeAll(), state);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_AppendWithOrder)->Args({40000, 0})->Args({40000, 1})->Unit(benchmark::kMillisecond);

// One line appended and committed to a large table with its order attached:
// the commit rewrites the order's file whole, which grows with the table.
void BM_AppendOneAndCommit(benchmark::State& state)
{
    const std::uint32_t lines = static_cast<std::uint32_t>(state.range(0));
    std::string templ = (fs::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data()))
        std::abort();
    const fs::path dir = templ;
    check(dbf::createTable((dir / "T.DBF").string(), kLineFields), state);
    dbf::Workspace ws;
    check(ws.open("T", (dir / "T.DBF").string()), state);
    dbf::Table& t = *ws.table("T");
    check(t.createIndex((dir / "T.CDX").string(), "posicao"), state);
    for (std::uint32_t i = 0; i < lines; ++i) {
        check(t.append(), state);
        check(t.putNumber("posicao", (i * 7919u) % 997u), state);
    }
    check(t.commit(), state);
    SyncCounter syncs;
    syncs.count(true);
    for (auto _ : state) {
        check(t.append(), state);
        check(t.putNumber("posicao", 500), state);
        check(t.commit(), state);
    }
    syncs.count(false);
    syncs.report(state);
    check(ws.closeAll(), state);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_AppendOneAndCommit)->Arg(999)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
