#include "store/data_files.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/win/directory.h"
#include "platform/win/error.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace store {

using dbf::FieldType;

const std::vector<dbf::FieldDef> kCfgFields = {
    {"BytesPnl", FieldType::Numeric, 5, 0},   {"portacom", FieldType::Character, 1, 0},
    {"qtdlinha", FieldType::Numeric, 1, 0},   {"tambytes", FieldType::Numeric, 2, 0},
    {"finalcod", FieldType::Character, 1, 0}, {"velocidR", FieldType::Character, 1, 0},
    {"velocidM", FieldType::Character, 1, 0}, {"velocidL", FieldType::Character, 1, 0},
    {"pausacod", FieldType::Character, 1, 0}, {"endTCPIP", FieldType::Character, 15, 0},
    {"nPortaIP", FieldType::Numeric, 2, 0},   {"vaicomm", FieldType::Logical, 1, 0},
    {"vaiTCPIP", FieldType::Logical, 1, 0},
};

const std::vector<dbf::FieldDef> kArqFields = {
    {"posicao", FieldType::Numeric, 3, 0},   {"comando", FieldType::Character, 14, 0},
    {"efeito", FieldType::Character, 1, 0},  {"tempo", FieldType::Numeric, 1, 0},
    {"texto", FieldType::Character, 256, 0},
};

const std::vector<dbf::FieldDef> kEnvFields = {
    {"posicao", FieldType::Numeric, 4, 0},      {"comando", FieldType::Character, 14, 0},
    {"efeito", FieldType::Character, 1, 0},     {"tempo", FieldType::Numeric, 2, 0},
    {"conteudo", FieldType::Character, 256, 0},
};

namespace {

// VERARQ's own work area; it is closed again before VERARQ goes on.
constexpr const char* kWorkAlias = "VERARQ";

// Ignores a status that is ok, so callers can pass in each outcome without testing it first.
void note(Result& result, const std::string& file, const dbf::Status& status)
{
    if (!status.ok())
        result.failures.push_back({file, status.code(), status.message()});
}

// Another copy of the program started at the same moment may have made the
// file a moment earlier: it is there, which is all that was asked.
void noteCreated(Result& result, const std::string& file, const dbf::Status& status)
{
    if (status.code() != dbf::Error::Exists)
        note(result, file, status);
}

dbf::Status writeDefaultRecord(dbf::Table& t)
{
    dbf::Status s = t.append();
    // Stop at the first failing write: the rest would fail the same way.
    if (s.ok())
        s = t.putNumber("BytesPnl", 6000);
    if (s.ok())
        s = t.putText("portacom", "1");
    if (s.ok())
        s = t.putNumber("qtdlinha", 8);
    if (s.ok())
        s = t.putNumber("tambytes", 12);
    if (s.ok())
        s = t.putText("finalcod", "F");
    if (s.ok())
        s = t.putText("velocidR", "R");
    if (s.ok())
        s = t.putText("velocidM", "M");
    if (s.ok())
        s = t.putText("velocidL", "L");
    if (s.ok())
        s = t.putText("pausacod", "P");
    if (s.ok())
        s = t.putLogical("vaicomm", true);
    if (s.ok())
        s = t.putLogical("vaiTCPIP", false);
    return s;
}

// The default record is in the file before the file takes its name, so a
// start cut off at any moment leaves either no configuration table (made
// again at the next start) or a whole one.
void createConfiguration(Result& result)
{
    noteCreated(result, D00CFG, dbf::createTable(D00CFG, kCfgFields, writeDefaultRecord));
}

// How long a missing index waits for a line table that another copy of the
// program holds: a copy started at the same moment builds the same index in
// a few milliseconds, while a copy at work holds it for good.
constexpr auto kHeldTableWait = std::chrono::seconds(2);
constexpr auto kHeldTablePoll = std::chrono::milliseconds(10);

void buildLineIndex(Result& result, const std::string& table, const std::string& index)
{
    dbf::Workspace& ws = dbf::workspace();
    const auto giveUp = std::chrono::steady_clock::now() + kHeldTableWait;
    dbf::Status opened = ws.open(kWorkAlias, table);
    while (opened.code() == dbf::Error::InUse && std::chrono::steady_clock::now() < giveUp) {
        // The copy that holds it may have built the index meanwhile.
        if (dbf::fileExists(index))
            return;
        std::this_thread::sleep_for(kHeldTablePoll);
        opened = ws.open(kWorkAlias, table);
    }
    note(result, table, opened);
    if (!opened.ok())
        return;
    // Built meanwhile by another copy, from the same table.
    if (!dbf::fileExists(index))
        note(result, index, ws.table(kWorkAlias)->createIndex(index, kLineIndexKey));
    note(result, table, ws.close(kWorkAlias));
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

Result VERARQ()
{
    Result result;

    // The folder usually exists already; only a folder that is still missing
    // afterwards is a failure, and then nothing can be made inside it.
    const std::string dir(PDIRARQ, sizeof PDIRARQ - 2); // without its separator
    if (!win::CreateDirectoryA(dir.c_str(), nullptr)) {
        const win::DWORD error = win::GetLastError();
        const int err = errno;
        if (!isDirectory(dir)) {
            const bool taken = error == win::ERROR_ALREADY_EXISTS;
            std::string why =
                taken ? dir + ": the name is taken by a file that is not a folder"
                      : dir + ": the folder cannot be created (" + std::strerror(err) + ")";
            result.failures.push_back(
                {PDIRARQ, taken ? dbf::Error::NotAFolder : dbf::io::errorFromErrno(err),
                 std::move(why)});
            return result;
        }
    }

    if (!dbf::fileExists(D00CFG))
        createConfiguration(result);

    if (!dbf::fileExists(D00ENV))
        noteCreated(result, D00ENV, dbf::createTable(D00ENV, kEnvFields));

    for (int panel = 1; panel <= kPanelCount; ++panel) {
        const std::string table = panelFiles(panel).table;
        const std::string index = panelFiles(panel).index;
        bool tableCreated = false;
        if (!dbf::fileExists(table)) {
            const dbf::Status created = dbf::createTable(table, kArqFields);
            noteCreated(result, table, created);
            if (!created.ok() && created.code() != dbf::Error::Exists)
                continue; // no table, no index to build
            tableCreated = created.ok();
        }
        if (tableCreated && dbf::fileExists(index)) {
            // The old index describes records the new, empty table does not
            // have: it is built anew. A link stays as it is, and is reported.
            struct stat named {};
            if (::lstat(index.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
                result.failures.push_back({index, dbf::Error::Link,
                                           index + ": the stale index is a symbolic link, which is "
                                                   "neither followed nor replaced"});
                continue;
            }
            if (std::remove(index.c_str()) != 0) {
                const int err = errno;
                result.failures.push_back(
                    {index, dbf::io::errorFromErrno(err),
                     index + ": the stale index cannot be removed (" + std::strerror(err) + ")"});
                continue;
            }
        }
        if (!dbf::fileExists(index))
            buildLineIndex(result, table, index);
    }
    return result;
}

namespace {

Result openUnlessOpen(const char* alias, const std::string& path)
{
    Result result;
    dbf::Workspace& ws = dbf::workspace();
    // Only the alias is checked, not the path behind it. An alias already open leaves the Result
    // empty, which counts as success.
    if (!ws.isOpen(alias))
        note(result, path, ws.open(alias, path));
    return result;
}

} // namespace

Result ABRECFG()
{
    // Once opened, the table stays in the workspace after the return, unlike those VERARQ works
    // on.
    return openUnlessOpen("CFG", D00CFG);
}

Result ABREENV()
{
    return openUnlessOpen("ENV", D00ENV);
}

} // namespace store
