/*
 * Defines the paths and record layouts of the data files and creates the files that are missing.
 * VERARQ makes the folder first and then goes through the tables; its helpers append failures to
 * one shared Result instead of ending the run. Records and indexes are written through a table
 * opened briefly in the common dbf workspace under a private alias. ABRECFG and ABREENV open their
 * tables in that same workspace but have no creation step, so VERARQ comes first wherever files
 * may be missing.
 */
#include "store/data_files.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/win/directory.h"
#include "platform/win/error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace store {

// Order matters here: objects of one source file are initialised from top to bottom, and the paths
// below are built from PDIRARQ.
const std::string PDIRARQ = "ARQUIVOS/";
const std::string D00CFG = PDIRARQ + "ARQCFG.SYS";
const std::string D00ENV = PDIRARQ + "ENVIAR.DBC";

const std::array<std::string, kPanelCount> kPanelTables = {
    PDIRARQ + "ARQ001.DBC", PDIRARQ + "ARQ002.DBC", PDIRARQ + "ARQ003.DBC", PDIRARQ + "ARQ004.DBC",
    PDIRARQ + "ARQ005.DBC", PDIRARQ + "ARQ006.DBC", PDIRARQ + "ARQ007.DBC", PDIRARQ + "ARQ008.DBC",
};
const std::array<std::string, kPanelCount> kPanelIndexes = {
    PDIRARQ + "ARQ001.I01", PDIRARQ + "ARQ002.I01", PDIRARQ + "ARQ003.I01", PDIRARQ + "ARQ004.I01",
    PDIRARQ + "ARQ005.I01", PDIRARQ + "ARQ006.I01", PDIRARQ + "ARQ007.I01", PDIRARQ + "ARQ008.I01",
};

// References to the array elements, not copies, so both spellings name the same string. Names
// count from 1 and elements from 0: PNL003 is kPanelTables[2].
const std::string& PNL001 = kPanelTables[0];
const std::string& PNL002 = kPanelTables[1];
const std::string& PNL003 = kPanelTables[2];
const std::string& PNL004 = kPanelTables[3];
const std::string& PNL005 = kPanelTables[4];
const std::string& PNL006 = kPanelTables[5];
const std::string& PNL007 = kPanelTables[6];
const std::string& PNL008 = kPanelTables[7];
const std::string& INL001 = kPanelIndexes[0];
const std::string& INL002 = kPanelIndexes[1];
const std::string& INL003 = kPanelIndexes[2];
const std::string& INL004 = kPanelIndexes[3];
const std::string& INL005 = kPanelIndexes[4];
const std::string& INL006 = kPanelIndexes[5];
const std::string& INL007 = kPanelIndexes[6];
const std::string& INL008 = kPanelIndexes[7];

using dbf::FieldType;

// createConfiguration fills these fields by name, so a renamed field has to change there too, and
// its defaults have to fit the widths: 6000 takes four of the five digits of BytesPnl, 12 both
// digits of tambytes.
const std::vector<dbf::FieldDef> kCfgFields = {
    {"BytesPnl", FieldType::Numeric, 5, 0},
    {"portacom", FieldType::Character, 1, 0},
    {"qtdlinha", FieldType::Numeric, 1, 0},
    {"tambytes", FieldType::Numeric, 2, 0},
    {"finalcod", FieldType::Character, 1, 0},
    {"velocidR", FieldType::Character, 1, 0},
    {"velocidM", FieldType::Character, 1, 0},
    {"velocidL", FieldType::Character, 1, 0},
    {"pausacod", FieldType::Character, 1, 0},
    {"endTCPIP", FieldType::Character, 15, 0},
    {"nPortaIP", FieldType::Numeric, 2, 0},
    {"vaicomm", FieldType::Logical, 1, 0},
    {"vaiTCPIP", FieldType::Logical, 1, 0},
};

const std::vector<dbf::FieldDef> kArqFields = {
    {"posicao", FieldType::Numeric, 3, 0},
    {"comando", FieldType::Character, 14, 0},
    {"efeito", FieldType::Character, 1, 0},
    {"tempo", FieldType::Numeric, 1, 0},
    {"texto", FieldType::Character, 256, 0},
};

// Not interchangeable with kArqFields: posicao goes up to 9999 instead of 999, tempo up to 99
// instead of 9, and the text is called conteudo instead of texto.
const std::vector<dbf::FieldDef> kEnvFields = {
    {"posicao", FieldType::Numeric, 4, 0},
    {"comando", FieldType::Character, 14, 0},
    {"efeito", FieldType::Character, 1, 0},
    {"tempo", FieldType::Numeric, 2, 0},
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

// Runs `work` on `path` opened under VERARQ's alias and closes it again,
// noting every failure.
template <typename Work>
void withTable(Result& result, const std::string& path, Work work)
{
    dbf::Workspace& ws = dbf::workspace();
    const dbf::Status opened = ws.open(kWorkAlias, path);
    note(result, path, opened);
    if (!opened.ok())
        return;
    work(*ws.table(kWorkAlias));
    // Closing frees the alias for the next call, since the panels reuse it one after another. A
    // failed close is noted as well, which createConfiguration counts as an incomplete file.
    note(result, path, ws.close(kWorkAlias));
}

void createConfiguration(Result& result)
{
    // The Result belongs to the caller and may already hold entries; only failures added from here
    // on may lead to the removal below.
    const std::size_t failuresBefore = result.failures.size();
    const dbf::Status created = dbf::createTable(D00CFG, kCfgFields);
    note(result, D00CFG, created);
    if (!created.ok())
        return;
    withTable(result, D00CFG, [&](dbf::Table& t) {
        dbf::Status s = t.append();
        // Stop at the first failing write: the rest would fail the same way.
        if (s.ok()) s = t.putNumber("BytesPnl", 6000);
        if (s.ok()) s = t.putText("portacom", "1");
        if (s.ok()) s = t.putNumber("qtdlinha", 8);
        if (s.ok()) s = t.putNumber("tambytes", 12);
        if (s.ok()) s = t.putText("finalcod", "F");
        if (s.ok()) s = t.putText("velocidR", "R");
        if (s.ok()) s = t.putText("velocidM", "M");
        if (s.ok()) s = t.putText("velocidL", "L");
        if (s.ok()) s = t.putText("pausacod", "P");
        if (s.ok()) s = t.putLogical("vaicomm", true);
        if (s.ok()) s = t.putLogical("vaiTCPIP", false);
        if (s.ok()) s = t.commit();
        // Here s is either the first failure of the chain or the outcome of the commit, so the
        // chain adds one entry at most.
        note(result, D00CFG, s);
    });
    // A configuration table without its default record would be taken as
    // complete at the next start: remove it, so that start makes it again.
    if (result.failures.size() > failuresBefore)
        std::remove(D00CFG.c_str());
}

void buildLineIndex(Result& result, const std::string& table, const std::string& index)
{
    withTable(result, table, [&](dbf::Table& t) {
        // Filed under the index's path, whereas trouble opening or closing is filed under the
        // table's, so the list shows which of the two files failed.
        note(result, index, t.createIndex(index, kLineIndexKey));
    });
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

dbf::Error errorOfLastWindowsError(win::DWORD error)
{
    switch (error) {
    case win::ERROR_ACCESS_DENIED:
    case win::ERROR_WRITE_PROTECT:
        return dbf::Error::Permission;
    case win::ERROR_PATH_NOT_FOUND:
    case win::ERROR_FILE_NOT_FOUND:
        return dbf::Error::NotFound;
    default:
        // Also the answer for ERROR_ALREADY_EXISTS, when a plain file occupies the folder's name.
        return dbf::Error::Io;
    }
}

} // namespace

Result VERARQ()
{
    Result result;

    // The folder usually exists already; only a folder that is still missing
    // afterwards is a failure, and then nothing can be made inside it.
    const std::string dir = PDIRARQ.substr(0, PDIRARQ.size() - 1);
    if (!win::CreateDirectoryA(dir.c_str(), nullptr)) {
        // Both codes are read before isDirectory runs, because its stat call may overwrite the
        // errno that mkdir left for the message.
        const win::DWORD error = win::GetLastError();
        const int err = errno;
        if (!isDirectory(dir)) {
            std::string why = error == win::ERROR_ALREADY_EXISTS
                                  ? dir + ": the name is taken by a file that is not a folder"
                                  : dir + ": the folder cannot be created (" + std::strerror(err) + ")";
            result.failures.push_back({PDIRARQ, errorOfLastWindowsError(error), std::move(why)});
            return result;
        }
    }

    if (!dbf::fileExists(D00CFG))
        createConfiguration(result);

    if (!dbf::fileExists(D00ENV))
        note(result, D00ENV, dbf::createTable(D00ENV, kEnvFields));

    for (int panel = 0; panel < kPanelCount; ++panel) {
        const std::string& table = kPanelTables[panel];
        const std::string& index = kPanelIndexes[panel];
        // Separates a table made in this run from one found on disk. If ARQ003.DBC is missing but
        // ARQ003.I01 remains, the table is created, the old index removed and a new one built; if
        // both exist, neither is touched.
        bool tableCreated = false;
        if (!dbf::fileExists(table)) {
            const dbf::Status created = dbf::createTable(table, kArqFields);
            note(result, table, created);
            if (!created.ok())
                continue; // no table, no index to build
            tableCreated = true;
        }
        if (tableCreated && dbf::fileExists(index)) {
            // The old index describes records the new, empty table does not
            // have: it is built anew.
            if (std::remove(index.c_str()) != 0) {
                // Saved before the message is put together, since allocating strings may change
                // errno.
                const int err = errno;
                result.failures.push_back({index, dbf::Error::Io,
                                           index + ": the stale index cannot be removed (" +
                                               std::strerror(err) + ")"});
                continue;
            }
        }
        // Asked again after the removal, so one check covers an index just deleted, one that never
        // existed and one lost beside a table that still has its records.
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
