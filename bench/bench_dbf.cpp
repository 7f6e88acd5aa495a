// What the system does to a panel's line table, on a table of up to 999
// lines: each should take well under one screen refresh (16 ms), and walks
// and copies should grow no worse than linearly with the number of lines.
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<dbf::FieldDef> kLineFields = {
    {"posicao", dbf::FieldType::Numeric, 3, 0}, {"comando", dbf::FieldType::Character, 14, 0},
    {"efeito", dbf::FieldType::Character, 1, 0}, {"tempo", dbf::FieldType::Numeric, 1, 0},
    {"texto", dbf::FieldType::Character, 256, 0}};

const std::vector<dbf::FieldDef> kSendFields = {
    {"posicao", dbf::FieldType::Numeric, 4, 0}, {"comando", dbf::FieldType::Character, 14, 0},
    {"efeito", dbf::FieldType::Character, 1, 0}, {"tempo", dbf::FieldType::Numeric, 2, 0},
    {"conteudo", dbf::FieldType::Character, 256, 0}};

void check(const dbf::Status& st, benchmark::State& state)
{
    if (!st.ok())
        state.SkipWithError(st.message().c_str());
}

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
        for (int i = 1; i <= lines; ++i) {
            (void)t.append();
            (void)t.putNumber("posicao", i);
            (void)t.putText("comando", "Rolar");
            (void)t.putText("efeito", "R");
            (void)t.putNumber("tempo", i % 10);
            (void)t.putText("texto", std::string(200, static_cast<char>('A' + i % 26)));
        }
        (void)t.createIndex(base("ARQ001.I01"), "posicao");
        (void)ws.closeAll();
        fs::create_directory(m_dir / "work");
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string base(const std::string& name) const { return (m_dir / name).string(); }
    std::string work(const std::string& name) const { return (m_dir / "work" / name).string(); }

    // Fresh copies of the line table and its index in the scratch directory.
    void reset() const
    {
        for (const char* f : {"ARQ001.DBC", "ARQ001.I01"})
            fs::copy_file(base(f), work(f), fs::copy_options::overwrite_existing);
    }

    // Opens the scratch copy as ARQ with its index, as the line editor does.
    dbf::Status open(dbf::Workspace& ws) const
    {
        dbf::Status st = ws.open("ARQ", work("ARQ001.DBC"));
        if (st.ok())
            st = ws.table("ARQ")->attachIndex(work("ARQ001.I01"));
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
BENCHMARK(BM_OpenWithIndex)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_WalkIndexOrder(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    f.reset();
    dbf::Workspace ws;
    check(f.open(ws), state);
    dbf::Table& t = *ws.table("ARQ");
    for (auto _ : state) {
        double sum = 0;
        for (check(t.goTop(), state); !t.eof(); check(t.skip(), state))
            sum += t.number("posicao") + static_cast<double>(t.text("texto").size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkIndexOrder)->Arg(125)->Arg(250)->Arg(500)->Arg(999)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The line editor's insert at position 1: descending walk raising every
// position at or above it, then the new line, then commit.
void BM_InsertAtPosition1(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        dbf::Workspace ws;
        check(f.open(ws), state);
        dbf::Table& t = *ws.table("ARQ");
        state.ResumeTiming();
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
        state.PauseTiming();
        check(ws.closeAll(), state);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAtPosition1)->Arg(998)->Unit(benchmark::kMillisecond);

// The line editor's delete: mark, pack, renumber 1..n in order, commit.
void BM_DeletePackRenumber(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        dbf::Workspace ws;
        check(f.open(ws), state);
        dbf::Table& t = *ws.table("ARQ");
        state.ResumeTiming();
        check(t.goTo(500), state);
        check(t.deleteRecord(), state);
        check(t.pack(), state);
        int n = 0;
        for (check(t.goTop(), state); !t.eof(); check(t.skip(), state))
            check(t.putNumber("posicao", ++n), state);
        check(t.commit(), state);
        check(t.goTop(), state);
        state.PauseTiming();
        check(ws.closeAll(), state);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeletePackRenumber)->Arg(999)->Unit(benchmark::kMillisecond);

// Sending a panel: empty the send table, copy every line into it in index
// order, commit.
void BM_CopyToSendTable(benchmark::State& state)
{
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    f.reset();
    const std::string send = f.work("ENVIAR.DBC");
    std::error_code ec;
    fs::remove(send, ec);
    (void)dbf::createTable(send, kSendFields);
    dbf::Workspace ws;
    check(f.open(ws), state);
    check(ws.open("ENV", send), state);
    dbf::Table& arq = *ws.table("ARQ");
    dbf::Table& env = *ws.table("ENV");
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
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyToSendTable)->Arg(125)->Arg(250)->Arg(500)->Arg(999)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
