#pragma once

// The date-and-time and clear runs: for every ticked panel, in panel order,
// the panel's own command over the configured link, two pauses, then the
// panel's stored lines again (MANDAPAINEL). The dialog that starts a run
// follows it through a RunProgress.
//
// Before a run the dialog has filled the send context, opened ENV and
// positioned CFG on record 1 (its vaicomm picks the link). The run opens and
// closes each ticked panel's line table itself and leaves none open.

#include "link/send_context.h"
#include "platform/dbf/field.h"

#include <array>
#include <string>
#include <string_view>

namespace lnk {

// Element 0 is panel 1.
using TickedPanels = std::array<bool, 8>;

// The dialog's side of a run. Panels count from 1 to 8; button 1 is
// "Confirmar", button 2 "Sair".
class RunProgress {
public:
    // Shows `text` as the status of `panel`, and has it drawn before returning.
    virtual void showStatus(int panel, const std::string& text) = 0;
    virtual void setButton(int button, bool enabled) = 0;

protected:
    ~RunProgress() = default;
};

// The weekday digit of a date: "1" for Sunday to "7" for Saturday; "" for
// the empty date.
[[nodiscard]] std::string PSEMANUM(const dbf::Date& date);

// XHORA: hours and minutes (the first five characters of the time text, the
// seconds dropped), weekday digit, day, month and the year's last two digits,
// separated by "/". An empty date gives no weekday and zeros.
[[nodiscard]] std::string dateTimeText(const dbf::Date& date, std::string_view time);

// "[L" + panel + "][A" + XHORA + "][F]". The "[F]" is fixed: the configured
// end code closes line frames only.
[[nodiscard]] std::string dateTimeCommand(int panel, std::string_view XHORA);

// "[L" + panel + "][Z][F]".
[[nodiscard]] std::string clearCommand(int panel);

// Sets the clock of every ticked panel, then loads it with its lines again.
bool ACERTAPAINEIS(const dbf::Date& _DATA, const std::string& _HORA, const TickedPanels& _PAINEL,
                   const lnk::SendContext& context, RunProgress& progress);

// Clears every ticked panel, then loads it with its lines again.
bool LIMPARPAINEIS(const TickedPanels& _PAINEL, const lnk::SendContext& context,
                   RunProgress& progress);

} // namespace lnk
