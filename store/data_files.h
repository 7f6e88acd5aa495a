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

// The file names, fixed at compile time (no start-up order to get wrong);
// plain character arrays, so that they convert to std::string wherever one
// is wanted.
inline constexpr char PDIRARQ[] = "ARQUIVOS/";          // the data directory with its separator
inline constexpr char D00CFG[] = "ARQUIVOS/ARQCFG.SYS"; // configuration table
inline constexpr char D00ENV[] = "ARQUIVOS/ENVIAR.DBC"; // send table

// Line tables and their index files, panel 1 to 8.
inline constexpr char PNL001[] = "ARQUIVOS/ARQ001.DBC";
inline constexpr char PNL002[] = "ARQUIVOS/ARQ002.DBC";
inline constexpr char PNL003[] = "ARQUIVOS/ARQ003.DBC";
inline constexpr char PNL004[] = "ARQUIVOS/ARQ004.DBC";
inline constexpr char PNL005[] = "ARQUIVOS/ARQ005.DBC";
inline constexpr char PNL006[] = "ARQUIVOS/ARQ006.DBC";
inline constexpr char PNL007[] = "ARQUIVOS/ARQ007.DBC";
inline constexpr char PNL008[] = "ARQUIVOS/ARQ008.DBC";
inline constexpr char INL001[] = "ARQUIVOS/ARQ001.I01";
inline constexpr char INL002[] = "ARQUIVOS/ARQ002.I01";
inline constexpr char INL003[] = "ARQUIVOS/ARQ003.I01";
inline constexpr char INL004[] = "ARQUIVOS/ARQ004.I01";
inline constexpr char INL005[] = "ARQUIVOS/ARQ005.I01";
inline constexpr char INL006[] = "ARQUIVOS/ARQ006.I01";
inline constexpr char INL007[] = "ARQUIVOS/ARQ007.I01";
inline constexpr char INL008[] = "ARQUIVOS/ARQ008.I01";

// A panel's line table and its index file.
struct PanelFiles {
    const char* table = nullptr;
    const char* index = nullptr;
};

// The files of panel 1 to 8; a number outside 1..8 is the caller's error
// (std::out_of_range, a compile error where the number is a constant).
[[nodiscard]] constexpr PanelFiles panelFiles(int panel)
{
    constexpr std::array<PanelFiles, kPanelCount> files = {{
        {PNL001, INL001},
        {PNL002, INL002},
        {PNL003, INL003},
        {PNL004, INL004},
        {PNL005, INL005},
        {PNL006, INL006},
        {PNL007, INL007},
        {PNL008, INL008},
    }};
    return files.at(static_cast<std::size_t>(panel - 1));
}

// The three record layouts, fields in their stored order.
extern const std::vector<dbf::FieldDef> kCfgFields; // BytesPnl .. vaiTCPIP (13 fields)
extern const std::vector<dbf::FieldDef>
    kArqFields; // posicao N3, comando C14, efeito C1, tempo N1, texto C256
extern const std::vector<dbf::FieldDef>
    kEnvFields; // posicao N4, comando C14, efeito C1, tempo N2, conteudo C256

// The key of a line table's one order: the numeric value of posicao.
inline constexpr const char* kLineIndexKey = "posicao";

// A file (or the folder) that could not be made or opened, and why.
struct Failure {
    std::string file;
    dbf::Error code = dbf::Error::None;
    std::string reason; // the engine's or the system's words, naming the file
};

// The operator's sentence for a failure (see failureText of a status).
[[nodiscard]] std::string failureText(const Failure& failure);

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
