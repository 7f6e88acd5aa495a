#include "ui/acertahora.h"

#include "link/runs.h"
#include "link/send_context.h"
#include "platform/dbf/field.h"
#include "platform/dbf/status.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/check_box.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/push_button.h"
#include "store/data_files.h"
#include "store/failure_text.h"
#include "ui/dialog_frame.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/voget.h"

#include <QDate>
#include <QTime>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace ui {
namespace {

constexpr int kPanels = store::kPanelCount;
// The check boxes and status labels of panel n stand 10 control units below
// those of panel n - 1.
constexpr int kPanelRowStep = 10;

// What one opening of either dialog holds; it implements the progress
// callback of the run it starts.
struct AcertaHoraContext final : lnk::RunProgress {
    lnk::TickedPanels _PAINEL{};
    std::array<std::string, kPanels> _STA;
    // 1 "Confirmar", 2 "Sair".
    std::array<kit::TPushButton*, 2> BOTAO{};
    // The date-and-time dialog's fields; the time as "hh:mm:ss".
    dbf::Date _DATA;
    std::string _HORA;
    lnk::SendContext send;
    // OACERTAHORA or OZERARPAINEL while it is open.
    kit::TDialog* ODIALOG = nullptr;

    AcertaHoraContext() { _STA.fill("  "); }

    void showStatus(int panel, const std::string& text) override;
    void setButton(int button, bool enabled) override;
};

std::function<void(int)>& statusObserver()
{
    static std::function<void(int)> observer;
    return observer;
}

void AcertaHoraContext::showStatus(int panel, const std::string& text)
{
    if (panel < 1 || panel > kPanels)
        return;
    _STA[panel - 1] = text;
    // The run keeps the only thread: no event loop will paint the label
    // later, so the update paints the dialog now.
    if (ODIALOG != nullptr)
        ODIALOG->updateControls();
    if (const auto& observer = statusObserver())
        observer(panel);
}

void AcertaHoraContext::setButton(int button, bool enabled)
{
    if (button < 1 || button > int(BOTAO.size()) || BOTAO[button - 1] == nullptr)
        return;
    BOTAO[button - 1]->setEnabled(enabled);
}

void runClock(AcertaHoraContext& c)
{
    (void)lnk::ACERTAPAINEIS(c._DATA, c._HORA, c._PAINEL, c.send, c);
}

void runClear(AcertaHoraContext& c)
{
    (void)lnk::LIMPARPAINEIS(c._PAINEL, c.send, c);
}

// What tells the twins apart. Title, header band, explanation and header
// bitmap are the frame's, by the dialog's id.
struct Twin {
    DialogId frame;
    bool dateAndTime; // the labels "Data" and "Horário" and their two fields
    int checkBoxColumn;
    int statusColumn;
    void (*confirm)(AcertaHoraContext&); // the run "Confirmar" starts
};

constexpr Twin kAcertaHora{DialogId::AcertaHora, true, 75, 115, runClock};
constexpr Twin kZerarPainel{DialogId::ZerarPainel, false, 55, 100, runClear};

enum class Kind {
    GroupBox,
    Label,
    DateField,
    TimeField,
    CheckBoxes,   // one per panel, from `row` down; the twin's column
    StatusLabels, // likewise
    Confirmar,
    Sair,
};

// One row of the dialogs' controls, in control units; a label of width and
// height -1 fits its text.
// Colour kNoColor and not bold: the dialog's colours and font.
struct ControlRow {
    Kind kind;
    std::string_view text; // caption; a field's input mask
    int row;
    int col;
    int width;
    int height;
    kit::COLORREF textColor;
    bool bold;
    bool dateAndTimeOnly;
    std::string_view objectName; // "<n>" stands for the panel number
};

constexpr kit::COLORREF kDialogs = kit::kNoColor;

// In order of creation, which is also the Tab order.
constexpr std::array<ControlRow, 10> kControls = {{
    {Kind::GroupBox, "", 30, 15, 157 - 15, 125 - 30, kDialogs, false, false, "panels_group"},
    {Kind::Label, "Data", 50, 25, -1, -1, kDialogs, false, true, "data_label"},
    {Kind::Label, "Horário", 80, 25, -1, -1, kDialogs, false, true, "hora_label"},
    {Kind::DateField, "99/99/9999", 58, 25, 40, 10, kit::kNavy, true, true, "data_get"},
    {Kind::TimeField, "99:99:99", 88, 25, 40, 10, kit::kNavy, true, true, "hora_get"},
    {Kind::CheckBoxes, " Painel ", 40, 0, 50, 8, kit::kNavy, true, false, "painel_<n>_check"},
    {Kind::StatusLabels, "", 41, 0, 35, 8, kit::kMaroon, true, false, "status_<n>_label"},
    {Kind::GroupBox, "", 130, 15, 157 - 15, 160 - 130, kDialogs, false, false, "buttons_group"},
    {Kind::Confirmar, "Confirmar", 140, 25, 60, 12, kDialogs, false, false, "confirmar_button"},
    {Kind::Sair, "Sair", 140, 86, 63, 12, kDialogs, false, false, "sair_button"},
}};

std::string panelName(std::string_view pattern, int panel)
{
    std::string name(pattern);
    if (const std::size_t at = name.find("<n>"); at != std::string::npos)
        name.replace(at, 3, std::to_string(panel));
    return name;
}

void applyLook(kit::TControl& control, const ControlRow& c)
{
    if (c.textColor != kDialogs)
        control.setColors(c.textColor, kit::kNoColor);
    if (c.bold && FBOLD != nullptr)
        control.setFont(*FBOLD);
}

// An entry field as every screen makes it: pixel and update flags on, the
// system window colour behind the text, no validation, always enabled.
void createField(kit::TDialog& dialog, const ControlRow& c, kit::GetBinding binding)
{
    BmpGetOptions options;
    options.nRow = c.row;
    options.nCol = c.col;
    options.bSetGet = std::move(binding);
    options.oWnd = &dialog;
    options.nWidth = c.width;
    options.nHeight = c.height;
    options.cPicture = std::string(c.text);
    options.nClrFore = c.textColor;
    options.oFont = c.bold ? FBOLD : nullptr;
    options.lPixel = true;
    options.lUpdate = true;
    options.objectName = std::string(c.objectName);
    (void)VoTget::New(options);
}

void createControls(kit::TDialog& dialog, const Twin& twin, AcertaHoraContext& ctx)
{
    for (const ControlRow& c : kControls) {
        if (c.dateAndTimeOnly && !twin.dateAndTime)
            continue;
        const std::string name(c.objectName);
        switch (c.kind) {
        case Kind::GroupBox:
            new kit::TGroupBox(&dialog, name, c.row, c.col, c.row + c.height, c.col + c.width);
            break;
        case Kind::Label: {
            auto* label = new kit::TLabel(&dialog, name, c.row, c.col, std::string(c.text), c.width,
                                          c.height);
            applyLook(*label, c);
            break;
        }
        case Kind::DateField: createField(dialog, c, ctx._DATA); break;
        case Kind::TimeField: createField(dialog, c, ctx._HORA); break;
        case Kind::CheckBoxes:
            for (int n = 1; n <= kPanels; ++n) {
                // The caption is ASCII, the same in the OEM code page.
                const std::string caption = std::string(c.text) + std::to_string(n) + " ";
                auto* box = new kit::TCheckBox(&dialog, panelName(c.objectName, n),
                                               c.row + kPanelRowStep * (n - 1), twin.checkBoxColumn,
                                               c.width, c.height, caption, ctx._PAINEL[n - 1]);
                applyLook(*box, c);
            }
            break;
        case Kind::StatusLabels:
            for (int n = 1; n <= kPanels; ++n) {
                // Bound: every update of the dialog shows _STA again.
                auto* label = new kit::TLabel(
                    &dialog, panelName(c.objectName, n), c.row + kPanelRowStep * (n - 1),
                    twin.statusColumn, [&ctx, n] { return ctx._STA[n - 1]; }, c.width, c.height);
                applyLook(*label, c);
            }
            break;
        case Kind::Confirmar:
            ctx.BOTAO[0] =
                new kit::TPushButton(&dialog, name, c.row, c.col, c.width, c.height,
                                     std::string(c.text), [&ctx, &twin] { twin.confirm(ctx); });
            break;
        case Kind::Sair: {
            auto* sair = new kit::TPushButton(&dialog, name, c.row, c.col, c.width, c.height,
                                              std::string(c.text), [&dialog] { dialog.end(); });
            sair->setCancel(true);
            ctx.BOTAO[1] = sair;
            break;
        }
        }
    }
}

// Without the send and configuration tables no run could reach the panels
// over the configured link, nor load them with their lines again: the
// operator is told which file failed, and the dialog does not open.
bool sendTablesOpened(const store::Result& opened)
{
    if (opened.ok())
        return true;
    std::string text;
    for (const store::Failure& failure : opened.failures) {
        text += "Não foi possível abrir o arquivo " + failure.file + "\r\n" +
                store::failureText(failure) + "\r\n\r\n";
    }
    kit::MSGSTOP(text, std::string(kAttentionTitle));
    return false;
}

void openTwin(const Twin& twin)
{
    AcertaHoraContext ctx;
    const DialogFrame frame = dialogFrame(twin.frame);
    store::Result opened;
    ctx.send = lnk::openSendContext(&opened);
    if (!sendTablesOpened(opened)) {
        (void)dbf::workspace().closeAll();
        return;
    }
    if (twin.dateAndTime) {
        // Taken once: the fields keep the moment of opening.
        ctx._HORA = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
        const QDate day = today();
        ctx._DATA = day.isValid() ? dbf::Date{day.year(), day.month(), day.day()} : dbf::Date{};
    }
    runDialog(frame, [&](kit::TDialog& dialog) {
        ctx.ODIALOG = &dialog;
        createControls(dialog, twin, ctx);
    });
    ctx.ODIALOG = nullptr;
}

} // namespace

void ACERTAHORA()
{
    openTwin(kAcertaHora);
}

void ZERARPAINEL()
{
    openTwin(kZerarPainel);
}

void setStatusObserverForTests(std::function<void(int panel)> observer)
{
    statusObserver() = std::move(observer);
}

} // namespace ui
