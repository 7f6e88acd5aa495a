#include "link/runs.h"

#include "link/frame.h"
#include "link/pause.h"
#include "link/transmission.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/msg_box.h"
#include "store/data_files.h"
#include "store/failure_text.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace lnk {

namespace {

// The buttons of the progress interface, by number.
constexpr int kConfirmar = 1;
constexpr int kSair = 2;

// Everything in which the two runs differ, but for the command itself.
struct RunTexts {
    std::array<int, 2> disableOrder;
    std::string_view sending;
    std::string_view loading;
    std::string_view done;
    std::optional<std::string> tcpFlag; // the clear run passes "N", the clock run nothing
};

// Must match the size of TickedPanels, because panel numbers 1 to 8 index it as 0 to 7.
constexpr int kPanels = 8;

std::string twoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string panelAddress(int panel)
{
    return "[L" + std::to_string(panel) + "]";
}

// CFG is consulted again for each command; if it is not open, the command goes over TCP/IP.
bool sendsBySerial()
{
    const dbf::Table* cfg = dbf::workspace().table("CFG");
    return cfg && cfg->logical("vaicomm");
}

void transmit(const std::string& command, const lnk::SendContext& context, const RunTexts& texts)
{
    if (sendsBySerial())
        lnk::COMUNICAPAINEL(context.CPORTACOM, command, static_cast<long>(command.size()), "N");
    else
        lnk::COMUNICAPAINELTCPIP(command, texts.tcpFlag);
}

// Sends panel `panel`'s stored lines. A line table that cannot be opened is
// named in a stop box and its lines are skipped; the run goes on.
void reloadPanel(int panel, const lnk::SendContext& context)
{
    const std::string table = store::panelFiles(panel).table;
    const std::string index = store::panelFiles(panel).index;
    dbf::Workspace& ws = dbf::workspace();

    dbf::Status status = ws.open("ARQ", table);
    if (status.ok())
        status = ws.table("ARQ")->attachIndex(index, store::kLineIndexKey);
    if (!status.ok()) {
        if (ws.isOpen("ARQ"))
            (void)ws.close("ARQ");
        kit::MSGSTOP("As linhas do Painel " + std::to_string(panel) +
                         " não puderam ser enviadas.\r\n" + store::failureText(status),
                     " Atenção ");
        return;
    }
    lnk::MANDAPAINEL(panelAddress(panel), context);
    (void)ws.close("ARQ");
}

void runPanels(const TickedPanels& ticked, const lnk::SendContext& context, RunProgress& progress,
               const RunTexts& texts, const std::function<std::string(int)>& command)
{
    for (int button : texts.disableOrder)
        progress.setButton(button, false);

    for (int panel = 1; panel <= kPanels; ++panel) {
        if (!ticked[panel - 1])
            continue;
        progress.showStatus(panel, std::string(texts.sending));
        transmit(command(panel), context, texts);
        // Holds the panel's reload back after its command; the second pause follows the status
        // change, so the new text is visible during it.
        blockingPause();
        progress.showStatus(panel, std::string(texts.loading));
        blockingPause();
        reloadPanel(panel, context);
        progress.showStatus(panel, std::string(texts.done));
    }

    // Only this button is enabled again; kConfirmar is left disabled when the run ends.
    progress.setButton(kSair, true);
}

} // namespace

std::string PSEMANUM(const dbf::Date& date)
{
    if (date.empty())
        return "";
    const std::chrono::year_month_day day{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    // Rejects impossible dates such as 31 February, which have no weekday to compute.
    if (!day.ok())
        return "";
    const std::chrono::weekday weekday{std::chrono::sys_days{day}};
    return std::to_string(weekday.c_encoding() + 1); // c_encoding: Sunday is 0
}

std::string dateTimeText(const dbf::Date& date, std::string_view time)
{
    const std::string hours(time.substr(0, 5));
    return hours + "/" + PSEMANUM(date) + "/" + twoDigits(date.day) + "/" + twoDigits(date.month) +
           "/" + twoDigits(date.year % 100);
}

std::string dateTimeCommand(int panel, std::string_view XHORA)
{
    return panelAddress(panel) + "[A" + std::string(XHORA) + "][F]";
}

std::string clearCommand(int panel)
{
    return panelAddress(panel) + "[Z][F]";
}

bool ACERTAPAINEIS(const dbf::Date& _DATA, const std::string& _HORA, const TickedPanels& _PAINEL,
                   const lnk::SendContext& context, RunProgress& progress)
{
    // Built once: every panel of the run gets the same time, although each
    // takes at least eight seconds.
    const std::string XHORA = dateTimeText(_DATA, _HORA);
    const RunTexts texts{
        {kSair, kConfirmar}, "Atualizando", "Carregando ", "Ok         ", std::nullopt};
    runPanels(_PAINEL, context, progress, texts,
              [&](int panel) { return dateTimeCommand(panel, XHORA); });
    return true;
}

bool LIMPARPAINEIS(const TickedPanels& _PAINEL, const lnk::SendContext& context,
                   RunProgress& progress)
{
    const RunTexts texts{{kConfirmar, kSair}, "Zerando", "Carregando", "Ok        ", "N"};
    runPanels(_PAINEL, context, progress, texts, clearCommand);
    return true;
}

} // namespace lnk
