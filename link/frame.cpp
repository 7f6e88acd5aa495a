#include "link/frame.h"

#include "link/text.h"
#include "link/transmission.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/win/codepage.h"

#include <cmath>

namespace lnk {
namespace {

const CommandCode* findCommand(std::string_view comando)
{
    const std::string_view name = trimBlanks(comando);
    if (name.empty())
        return nullptr;
    for (const CommandCode& c : kCommands) {
        if (c.letter != '\0' && c.name == name)
            return &c;
    }
    return nullptr;
}

std::string speedLetter(std::string_view efeito, const SendContext& ctx)
{
    if (efeito == "R")
        return ctx.CVELOCIDR;
    if (efeito == "M")
        return ctx.CVELOCIDM;
    if (efeito == "L")
        return ctx.CVELOCIDL;
    return {};
}

std::string pausePart(long tempo)
{
    const char digit = tempo >= 0 && tempo <= 9 ? static_cast<char>('0' + tempo) : '*';
    return std::string("[P") + digit + "]";
}

std::string blanks(long width)
{
    return width > 0 ? std::string(static_cast<std::size_t>(width), ' ') : std::string();
}

} // namespace

std::string frameSegment(const FrameLine& line, const SendContext& ctx)
{
    const CommandCode* command = findCommand(line.comando);
    if (command == nullptr)
        return {};

    const std::string head = std::string("[") + command->letter;
    const std::string_view stored = std::string_view(line.conteudo).substr(0, kTextWidth);
    switch (command->kind) {
    case CommandKind::Clear: return "[L]";
    case CommandKind::PauseOnly: return head + "]" + pausePart(line.tempo);
    case CommandKind::Scrolling:
        // The text goes without its trailing blanks (leading ones stay), then
        // a page width of blanks so that it scrolls out of sight.
        return head + speedLetter(line.efeito, ctx) + std::string(trimTrailingBlanks(stored)) +
               blanks(ctx.CTAMBYTES) + "]";
    case CommandKind::Paged: break;
    }

    // The stored text is always the full width, blank-padded.
    std::string text(stored);
    text.resize(kTextWidth, ' ');

    const std::string pageHead = head + speedLetter(line.efeito, ctx);
    const std::string pause = pausePart(line.tempo);
    std::string segment;
    if (ctx.CTAMBYTES > 0) {
        const auto width = static_cast<std::size_t>(ctx.CTAMBYTES);
        // Paging ends at the first slice with nothing in it, even when text
        // follows later in the line.
        for (std::size_t start = 0; start < text.size(); start += width) {
            const std::string_view slice = std::string_view(text).substr(start, width);
            if (isEmptyText(slice))
                break;
            segment += pageHead;
            segment += slice;
            segment += ']';
            segment += pause;
        }
    }
    if (segment.empty() && command->letter == 'S')
        segment = pageHead + blanks(ctx.CTAMBYTES) + "]" + pause;
    return segment;
}

std::string buildFrame(std::string_view QPAINEL, const std::vector<FrameLine>& lines,
                       const SendContext& ctx)
{
    std::string frame(QPAINEL);
    for (const FrameLine& line : lines)
        frame += frameSegment(line, ctx);
    frame += "[" + ctx.CFINALCOD + "]";
    return frame;
}

namespace {

long wholeNumber(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return -1; // sent as "*", like any pause outside 0 to 9
    return std::lround(value);
}

} // namespace

std::string copyLinesAndBuildFrame(const std::string& QPAINEL, const SendContext& ctx)
{
    dbf::Workspace& ws = dbf::workspace();
    dbf::Table* arq = ws.table("ARQ");
    dbf::Table* env = ws.table("ENV");

    std::vector<FrameLine> lines;
    if (env != nullptr)
        (void)env->zap();
    if (arq != nullptr) {
        // Index order (ascending posicao); deleted lines stay hidden.
        for (dbf::Status s = arq->goTop(); s.ok() && !arq->eof(); s = arq->skip()) {
            FrameLine line;
            line.comando = arq->text("comando");
            line.efeito = arq->text("efeito");
            const double tempo = arq->number("tempo");
            line.tempo = wholeNumber(tempo);
            line.conteudo = win::ansiToOem(arq->text("texto"));
            if (env != nullptr && env->append().ok()) {
                (void)env->putNumber("posicao", arq->number("posicao"));
                (void)env->putText("conteudo", line.conteudo);
                (void)env->putText("comando", line.comando);
                (void)env->putText("efeito", line.efeito);
                (void)env->putNumber("tempo", tempo);
            }
            lines.push_back(std::move(line));
        }
    }
    if (env != nullptr)
        (void)env->commit();
    // The frame comes from the copy as it was written, which is the send
    // table's contents in record order; a failed write to the send table
    // does not change what the panel receives.
    return buildFrame(QPAINEL, lines, ctx);
}

bool MANDAPAINEL(const std::string& QPAINEL, const SendContext& ctx,
                 std::optional<std::string> CRETORNO)
{
    const std::string frame = copyLinesAndBuildFrame(QPAINEL, ctx);

    // The transport is read from the open configuration record at the moment
    // of sending; vaiTCPIP is only the set-up dialog's mirror of it.
    const dbf::Table* cfg = dbf::workspace().table("CFG");
    const bool serial = cfg != nullptr && cfg->logical("vaicomm");
    if (serial) {
        (void)COMUNICAPAINEL(ctx.CPORTACOM, frame, static_cast<long>(frame.size()),
                             std::move(CRETORNO));
    } else {
        const bool report = CRETORNO.has_value() && *CRETORNO == "S";
        (void)COMUNICAPAINELTCPIP(frame, std::string(report ? "S" : "N"));
    }
    return true;
}

} // namespace lnk
