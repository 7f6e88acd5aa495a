#pragma once

// The panel frame: one text of bracketed commands that a panel receives. It
// is the panel address, the segment of every message line in order, and the
// end command "[" + end code + "]"; no length, checksum or line ending, and a
// "[" or "]" inside a text goes out as it is.
//
// buildFrame is a pure function of the lines and the send context.
// MANDAPAINEL works on the tables open in dbf::workspace(): it copies the
// lines of ARQ (index order) into ENV with their text in code page 850,
// builds the frame from that copy and transmits it as CFG's vaicomm says.

#include "link/send_context.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lnk {

// The width of a line's text (texto, conteudo).
inline constexpr std::size_t kTextWidth = 256;

// One message line as the frame builder reads it: a row of the send table.
struct FrameLine {
    std::string comando;  // command name in Windows-1252, as stored (blank-padded or not)
    std::string efeito;   // speed selector "R", "M", "L" or anything else (no speed letter)
    long tempo = 0;       // pause; 0..9 is sent as its digit, anything else as "*"
    std::string conteudo; // text in code page 850; taken as blank-padded or cut to kTextWidth
};

enum class CommandKind {
    Paged,     // the text cut into pages of CTAMBYTES, each with its pause part
    Scrolling, // the whole text in one segment, no pause part ("Rolar")
    PauseOnly, // the letter and a pause part, no text ("Horário", "Data", ...)
    Clear,     // "[L]" alone ("Limpar")
};

struct CommandCode {
    std::string_view name; // Windows-1252, as the line table stores it
    char letter;           // effect letter; '\0' for the blank name
    CommandKind kind;
};

// The fifteen command names in the order of the line-entry dialog's list;
// the first, " ", adds nothing to a frame.
inline constexpr std::array<CommandCode, 15> kCommands = {{
    {" ", '\0', CommandKind::Paged},
    {"Fixa", 'M', CommandKind::Paged},
    {"Rolar", 'R', CommandKind::Scrolling},
    {"Subir", 'S', CommandKind::Paged},
    {"Descer", 'I', CommandKind::Paged},
    {"Abrir Centro", 'C', CommandKind::Paged},
    {"Abrir Direita", 'G', CommandKind::Paged},
    {"Abrir Esquerda", 'E', CommandKind::Paged},
    {"Come-Come", 'K', CommandKind::PauseOnly},
    {"Piscando", 'B', CommandKind::Paged},
    {"Hor\xE1rio", 'H', CommandKind::PauseOnly},
    {"Data", 'D', CommandKind::PauseOnly},
    {"Temperatura", 'T', CommandKind::PauseOnly},
    {"Joga Letra", 'J', CommandKind::Paged},
    {"Limpar", 'L', CommandKind::Clear},
}};

// The segment of one line ("" for the blank name or an unknown one). The
// name is matched exactly once its surrounding blanks are gone.
[[nodiscard]] std::string frameSegment(const FrameLine& line, const SendContext& ctx);

// The whole frame: QPAINEL ("[L1]" .. "[L8]"), every line's segment, the end command.
[[nodiscard]] std::string buildFrame(std::string_view QPAINEL, const std::vector<FrameLine>& lines,
                                     const SendContext& ctx);

// Steps 1 to 6 of MANDAPAINEL: empties ENV, copies every visible line of ARQ
// in its order into ENV (text to code page 850), commits ENV and returns the
// frame built from that copy. A table that is not open counts as empty; the
// frame is built from the lines read even when a write to ENV fails.
[[nodiscard]] std::string copyLinesAndBuildFrame(const std::string& QPAINEL,
                                                 const SendContext& ctx);

// Builds the frame of the lines open as ARQ and sends it: through the serial
// port CPORTACOM when CFG's vaicomm is true, else over TCP/IP. CRETORNO
// exactly "S" asks for the byte-count box. Returns true when the
// transmission has returned, whatever its outcome.
bool MANDAPAINEL(const std::string& QPAINEL, const SendContext& ctx,
                 std::optional<std::string> CRETORNO = std::nullopt);

} // namespace lnk
