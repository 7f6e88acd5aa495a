// The data files our engine writes, read by two xBase libraries that share no
// code with it (python3-dbfread and python3-dbf), and a configuration table
// written by one of them, read by our engine. The libraries run in a child
// process through tests/store/xbase_readers.py, which prints what they see.

#include "store/data_files.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "tests/store/data_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using storetest::Line;
using storetest::putLine;
using storetest::WorkDir;
namespace fs = std::filesystem;

constexpr const char* kPython = LUMORA_PYTHON3;
const std::string kScript = std::string(LUMORA_SOURCE_DIR) + "/tests/store/xbase_readers.py";

struct ReaderRun {
    int exitCode = -1;
    std::string output;
};

// Runs the reader script with `args`, its output in a file beside the data
// directory; `timeout` bounds the child, so a stuck library cannot hang the test.
ReaderRun runReaders(const WorkDir& dir, const std::vector<std::string>& args)
{
    const std::string outPath = (dir.path() / "readers.out").string();
    std::vector<std::string> argv = {"timeout", "60", kPython, kScript};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "timeout", &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ReaderRun run;
    if (rc != 0)
        return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = storetest::readFile(outPath);
    return run;
}

std::string hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string padded(std::string_view text, std::size_t width)
{
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

// What one reader said about the files, as "FILE what key..." -> value.
using Facts = std::map<std::string, std::string>;

// Splits the script's output by reader; "refused" lines go to `refusals`.
std::map<std::string, Facts> parseFacts(const std::string& output,
                                        std::map<std::string, std::string>& refusals)
{
    std::map<std::string, Facts> byReader;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::istringstream parts(line);
        std::string col;
        while (std::getline(parts, col, '\t'))
            cols.push_back(col);
        if (cols.size() < 4)
            continue;
        const std::string& reader = cols[0];
        const std::string& file = cols[1];
        const std::string& what = cols[2];
        Facts& facts = byReader[reader];
        if (what == "refused")
            refusals[reader + " " + file] = cols[3];
        else if (what == "header" && cols.size() == 5)
            facts[file + " header"] = cols[3] + " " + cols[4];
        else if (what == "field" && cols.size() == 7)
            facts[file + " field " + cols[3]] = cols[4] + " " + cols[5] + " " + cols[6];
        else if (what == "record" && cols.size() == 7)
            facts[file + " record " + cols[3] + " " + cols[5]] = cols[4] + " " + cols[6];
        else if (what == "text" && cols.size() == 6)
            facts[file + " text " + cols[3] + " " + cols[4]] = cols[5];
    }
    return byReader;
}

// A record as the readers should report it: field name (as stored, in
// capitals) and value (number in digits, character field as hex of its bytes
// padded to the width, logical true/false).
struct Row {
    bool deleted = false;
    std::vector<std::pair<std::string, std::string>> values;
};

struct TableFacts {
    std::string file;
    std::string header;                                      // record count and record length
    std::vector<std::pair<std::string, std::string>> fields; // name -> "type length decimals"
    std::vector<Row> rows;
};

void addExpected(Facts& facts, const TableFacts& t)
{
    facts[t.file + " header"] = t.header;
    for (const auto& [name, desc] : t.fields)
        facts[t.file + " field " + name] = desc;
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (const auto& [name, value] : t.rows[i].values)
            facts[t.file + " record " + std::to_string(i + 1) + " " + name] =
                (t.rows[i].deleted ? "1 " : "0 ") + value;
}

const std::vector<std::pair<std::string, std::string>> kArqLayout = {
    {"POSICAO", "N 3 0"}, {"COMANDO", "C 14 0"}, {"EFEITO", "C 1 0"},
    {"TEMPO", "N 1 0"},   {"TEXTO", "C 256 0"},
};

Row arqRow(int posicao, std::string_view comando, std::string_view efeito, int tempo,
           std::string_view texto, bool deleted = false)
{
    return {deleted,
            {{"POSICAO", std::to_string(posicao)},
             {"COMANDO", hex(padded(comando, 14))},
             {"EFEITO", hex(padded(efeito, 1))},
             {"TEMPO", std::to_string(tempo)},
             {"TEXTO", hex(padded(texto, 256))}}};
}

// Windows-1252 bytes: ç ã é à, an em dash and the euro sign.
constexpr std::string_view kAccented = "Aten\xE7\xE3o: promo\xE7\xE3o at\xE9 \xE0s 18h \x97 \x80"
                                       "5";
// The same text as a reader that decodes Windows-1252 should give it.
constexpr std::string_view kAccentedUtf8 = "Atenção: promoção até às 18h — €5";

// 256 characters, the last one not blank, so a cut at 255 shows.
std::string fullWidthText()
{
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

// Moves every line at `from` or later by `by` places, as the line editor
// renumbers around an insert or a delete. Collected first: renumbering moves
// the records within the order being walked.
void renumber(dbf::Table& arq, int from, int by)
{
    std::vector<std::uint32_t> moving;
    ASSERT_TRUE(arq.goTop().ok());
    while (!arq.eof()) {
        if (arq.number("posicao") >= from)
            moving.push_back(arq.recNo());
        ASSERT_TRUE(arq.skip().ok());
    }
    for (const std::uint32_t rec : moving) {
        ASSERT_TRUE(arq.goTo(rec).ok());
        ASSERT_TRUE(arq.putNumber("posicao", arq.number("posicao") + by).ok());
    }
}

// Panel 1 after an editing session: three appends, an insert at place 2,
// the first line deleted and the table packed, then a line at 999.
void editPanelOne()
{
    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::panelFiles(1).table).ok());
    dbf::Table& arq = *ws.table("ARQ");
    ASSERT_TRUE(arq.attachIndex(store::panelFiles(1).index).ok());
    putLine(arq, {1, "Fixa", "R", 0, "PRIMEIRA"});
    putLine(arq, {2, "Rolar", "M", 5, std::string(kAccented)});
    putLine(arq, {3, "Piscar", "L", 9, fullWidthText()});
    renumber(arq, 2, +1);
    putLine(arq, {2, "Hora", "", 0, "INSERIDA"});
    ASSERT_TRUE(arq.goTop().ok());
    ASSERT_EQ(arq.text("texto").substr(0, 8), "PRIMEIRA");
    ASSERT_TRUE(arq.deleteRecord().ok());
    renumber(arq, 2, -1);
    ASSERT_TRUE(arq.pack().ok());
    putLine(arq, {999, "Fixa", "R", 9, "ULTIMA"});
    ASSERT_TRUE(arq.commit().ok());
    ASSERT_TRUE(ws.close("ARQ").ok());
}

// Panel 2 keeps a deleted line: no pack since.
void deleteWithoutPackOnPanelTwo()
{
    storetest::addLines(2, {{7, "Fixa", "R", 3, "FICA"}, {8, "Fixa", "R", 4, "APAGADA"}});
    dbf::Workspace& ws = dbf::workspace();
    ASSERT_TRUE(ws.open("ARQ", store::panelFiles(2).table).ok());
    dbf::Table& arq = *ws.table("ARQ");
    ASSERT_TRUE(arq.goTo(2).ok());
    ASSERT_TRUE(arq.deleteRecord().ok());
    ASSERT_TRUE(arq.commit().ok());
    ASSERT_TRUE(ws.close("ARQ").ok());
}

// Two send rows, the numbers at their full widths, the text in code page 850.
void fillSendTable()
{
    ASSERT_TRUE(store::ABREENV().ok());
    dbf::Table& env = *dbf::workspace().table("ENV");
    ASSERT_TRUE(env.append().ok());
    ASSERT_TRUE(env.putNumber("posicao", 9999).ok());
    ASSERT_TRUE(env.putText("comando", "Fixa").ok());
    ASSERT_TRUE(env.putText("efeito", "R").ok());
    ASSERT_TRUE(env.putNumber("tempo", 99).ok());
    ASSERT_TRUE(env.putText("conteudo", "Aten\x87\xC6o").ok());
    ASSERT_TRUE(env.append().ok());
    ASSERT_TRUE(env.commit().ok());
    ASSERT_TRUE(dbf::workspace().closeAll().ok());
}

// A number never assigned since its record was appended is stored as
// blanks, as in the reference files; the engine reads it as 0, the Python
// readers as their empty value. An assigned 0 is stored and read as 0.
constexpr const char* kNeverAssigned = "none";

Facts expectedFacts()
{
    Facts facts;
    const Row defaults = {false,
                          {{"BYTESPNL", "6000"},
                           {"PORTACOM", hex("1")},
                           {"QTDLINHA", "8"},
                           {"TAMBYTES", "12"},
                           {"FINALCOD", hex("F")},
                           {"VELOCIDR", hex("R")},
                           {"VELOCIDM", hex("M")},
                           {"VELOCIDL", hex("L")},
                           {"PAUSACOD", hex("P")},
                           {"ENDTCPIP", hex(std::string(15, ' '))},
                           {"NPORTAIP", kNeverAssigned},
                           {"VAICOMM", "true"},
                           {"VAITCPIP", "false"}}};
    addExpected(facts, {"ARQCFG.SYS",
                        "1 34",
                        {{"BYTESPNL", "N 5 0"},
                         {"PORTACOM", "C 1 0"},
                         {"QTDLINHA", "N 1 0"},
                         {"TAMBYTES", "N 2 0"},
                         {"FINALCOD", "C 1 0"},
                         {"VELOCIDR", "C 1 0"},
                         {"VELOCIDM", "C 1 0"},
                         {"VELOCIDL", "C 1 0"},
                         {"PAUSACOD", "C 1 0"},
                         {"ENDTCPIP", "C 15 0"},
                         {"NPORTAIP", "N 2 0"},
                         {"VAICOMM", "L 1 0"},
                         {"VAITCPIP", "L 1 0"}},
                        {defaults}});
    addExpected(facts, {"ENVIAR.DBC",
                        "2 278",
                        {{"POSICAO", "N 4 0"},
                         {"COMANDO", "C 14 0"},
                         {"EFEITO", "C 1 0"},
                         {"TEMPO", "N 2 0"},
                         {"CONTEUDO", "C 256 0"}},
                        {{false,
                          {{"POSICAO", "9999"},
                           {"COMANDO", hex(padded("Fixa", 14))},
                           {"EFEITO", hex("R")},
                           {"TEMPO", "99"},
                           {"CONTEUDO", hex(padded("Aten\x87\xC6o", 256))}}},
                         {false,
                          {{"POSICAO", kNeverAssigned},
                           {"COMANDO", hex(padded("", 14))},
                           {"EFEITO", hex(" ")},
                           {"TEMPO", kNeverAssigned},
                           {"CONTEUDO", hex(padded("", 256))}}}}});
    addExpected(
        facts,
        {"ARQ001.DBC",
         "4 276",
         kArqLayout,
         {arqRow(2, "Rolar", "M", 5, kAccented), arqRow(3, "Piscar", "L", 9, fullWidthText()),
          arqRow(1, "Hora", "", 0, "INSERIDA"), arqRow(999, "Fixa", "R", 9, "ULTIMA")}});
    addExpected(facts,
                {"ARQ002.DBC",
                 "2 276",
                 kArqLayout,
                 {arqRow(7, "Fixa", "R", 3, "FICA"), arqRow(8, "Fixa", "R", 4, "APAGADA", true)}});
    for (int panel = 3; panel <= 8; ++panel) {
        char name[16];
        std::snprintf(name, sizeof name, "ARQ%03d.DBC", panel);
        addExpected(facts, {name, "0 276", kArqLayout, {}});
    }
    return facts;
}

// The facts of `actual` that are not `expected`'s, and those missing.
void expectSameFacts(const Facts& expected, const Facts& actual, const std::string& prefix = {})
{
    for (const auto& [key, value] : expected) {
        if (!prefix.empty() && key.rfind(prefix, 0) != 0)
            continue;
        const auto found = actual.find(key);
        if (found == actual.end())
            ADD_FAILURE() << key << ": not reported";
        else
            EXPECT_EQ(found->second, value) << key;
    }
    for (const auto& [key, value] : actual) {
        if ((!prefix.empty() && key.rfind(prefix, 0) != 0) ||
            key.find(" text ") != std::string::npos)
            continue;
        if (expected.count(key) == 0)
            ADD_FAILURE() << key << ": reported as " << value << ", not written";
    }
}

bool pythonPresent()
{
    return ::access(kPython, X_OK) == 0;
}

TEST(XbaseInterop, IndependentReadersSeeWhatTheEngineWrote)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no Python interpreter at " << kPython;
    WorkDir dir;
    ASSERT_TRUE(store::VERARQ().ok());
    ASSERT_NO_FATAL_FAILURE(editPanelOne());
    ASSERT_NO_FATAL_FAILURE(deleteWithoutPackOnPanelTwo());
    ASSERT_NO_FATAL_FAILURE(fillSendTable());

    const ReaderRun run = runReaders(dir, {"read", dir.data().string()});
    if (run.exitCode == 3)
        GTEST_SKIP() << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::map<std::string, std::string> refusals;
    const std::map<std::string, Facts> byReader = parseFacts(run.output, refusals);
    const Facts expected = expectedFacts();

    // dbfread reads every table, the 256-wide fields included.
    for (const auto& [what, why] : refusals)
        EXPECT_NE(what.rfind("dbfread ", 0), 0u) << what << " refused: " << why;
    ASSERT_EQ(byReader.count("dbfread"), 1u) << run.output;
    {
        SCOPED_TRACE("dbfread");
        expectSameFacts(expected, byReader.at("dbfread"));
        EXPECT_EQ(byReader.at("dbfread").at("ARQ001.DBC text 1 TEXTO"), hex(kAccentedUtf8));
    }

    // python3-dbf takes a character field's width from the length byte alone,
    // so it refuses the tables with 256-wide fields (their record length
    // disagrees with its sum of the fields); what it reads has to agree.
    ASSERT_EQ(byReader.count("dbf"), 1u) << run.output;
    for (const auto& [what, why] : refusals) {
        if (what.rfind("dbf ", 0) == 0) {
            EXPECT_NE(what, "dbf ARQCFG.SYS") << why;
            std::printf("python3-dbf refused %s: %s\n", what.c_str() + 4, why.c_str());
        }
    }
    SCOPED_TRACE("python3-dbf");
    expectSameFacts(expected, byReader.at("dbf"), "ARQCFG.SYS ");
}

TEST(XbaseInterop, EngineReadsAConfigurationTableWrittenByPythonDbf)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no Python interpreter at " << kPython;
    WorkDir dir;
    fs::create_directory(dir.data());
    const ReaderRun run = runReaders(dir, {"write-cfg", (dir.data() / "ARQCFG.SYS").string()});
    if (run.exitCode == 3)
        GTEST_SKIP() << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The rest of the files appear beside it; the table itself stays as written.
    ASSERT_TRUE(store::VERARQ().ok());
    ASSERT_TRUE(store::ABRECFG().ok());
    dbf::Table& cfg = *dbf::workspace().table("CFG");
    ASSERT_EQ(cfg.recCount(), 1u);
    ASSERT_TRUE(cfg.goTo(1).ok());
    struct Case {
        std::string_view name;
        double number;
        std::string_view text;
    };
    const Case numbers[] = {
        {"BytesPnl", 12345, ""}, {"qtdlinha", 9, ""}, {"tambytes", 40, ""}, {"nPortaIP", 99, ""}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cfg.number(c.name), c.number);
    }
    const Case texts[] = {{"portacom", 0, "3"},
                          {"finalcod", 0, "X"},
                          {"velocidR", 0, "A"},
                          {"velocidM", 0, "B"},
                          {"velocidL", 0, "C"},
                          {"pausacod", 0, "Q"},
                          {"endTCPIP", 0, "192.168.10.200 "}};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cfg.text(c.name), c.text);
    }
    EXPECT_FALSE(cfg.logical("vaicomm"));
    EXPECT_TRUE(cfg.logical("vaiTCPIP"));
    EXPECT_TRUE(cfg.fieldError().ok());
}

} // namespace
