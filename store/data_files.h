#pragma once

// The data files of the system (module F_ARQ): the data directory
// "ARQUIVOS/" below the current directory, the one-record configuration
// table, the send table, and a line table with its CDX index for each of the
// eight panels. VERARQ creates whatever is missing; ABRECFG and ABREENV open
// the configuration and send tables under the aliases CFG and ENV in
// dbf::workspace().
//
// Paths are relative to the current directory of the process; the names keep
// their capitals ("ARQUIVOS/ARQ001.I01").

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"

#include <array>
#include <string>
#include <vector>

namespace store {

inline constexpr int kPanelCount = 8;

extern const std::string PDIRARQ; // "ARQUIVOS/": the data directory with its separator
extern const std::string D00CFG;  // configuration table "ARQUIVOS/ARQCFG.SYS"
extern const std::string D00ENV;  // send table "ARQUIVOS/ENVIAR.DBC"

// Line tables and their index files by panel: element 0 is panel 1.
extern const std::array<std::string, kPanelCount> kPanelTables;  // "ARQUIVOS/ARQ001.DBC" ..
extern const std::array<std::string, kPanelCount> kPanelIndexes; // "ARQUIVOS/ARQ001.I01" ..

extern const std::string& PNL001;
extern const std::string& PNL002;
extern const std::string& PNL003;
extern const std::string& PNL004;
extern const std::string& PNL005;
extern const std::string& PNL006;
extern const std::string& PNL007;
extern const std::string& PNL008;
extern const std::string& INL001;
extern const std::string& INL002;
extern const std::string& INL003;
extern const std::string& INL004;
extern const std::string& INL005;
extern const std::string& INL006;
extern const std::string& INL007;
extern const std::string& INL008;

// The three record layouts, fields in their stored order.
extern const std::vector<dbf::FieldDef> kCfgFields; // BytesPnl .. vaiTCPIP (13 fields)
extern const std::vector<dbf::FieldDef> kArqFields; // posicao N3, comando C14, efeito C1, tempo N1, texto C256
extern const std::vector<dbf::FieldDef> kEnvFields; // posicao N4, comando C14, efeito C1, tempo N2, conteudo C256

// The key of a line table's one order: the numeric value of posicao.
inline constexpr const char* kLineIndexKey = "posicao";

// A file (or the folder) that could not be made or opened, and why.
struct Failure {
    std::string file;
    dbf::Error code = dbf::Error::None;
    std::string reason; // the engine's or the system's words, naming the file
};

// What a routine of this module did. Every failure is listed; the work goes
// on with the files that do not depend on the failed one.
struct [[nodiscard]] Result {
    std::vector<Failure> failures;

    bool ok() const { return failures.empty(); }
    explicit operator bool() const { return ok(); }
};

// Creates the data directory and every missing table and index, in this
// order: directory, configuration table (with its default record), send
// table, then panel 1 to 8 (line table, then its index). A file that exists
// is used unchanged. A line table that has to be created while its index
// file remains gets a freshly built index, so that no keys of vanished
// records stay behind. No table is open when it returns.
Result VERARQ();

// Opens D00CFG as CFG (ENV: D00ENV as ENV), exclusively, unless that alias is
// open already, in which case nothing happens. Does not move the record
// pointer.
Result ABRECFG();
Result ABREENV();

} // namespace store
