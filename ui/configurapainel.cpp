#include "ui/configurapainel.h"

#include "platform/dbf/status.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/check_box.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/push_button.h"
#include "platform/win/codepage.h"
#include "store/data_files.h"
#include "store/failure_text.h"
#include "ui/dialog_frame.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/voget.h"

#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ui {
namespace {

using Context = ConfiguraPainelContext;

// A field of configuration record 1 and the working value that stands for it.
struct RecordField {
    std::string_view name;
    std::variant<double Context::*, std::string Context::*, bool Context::*> value;
};

// The record's fields in their stored order: the order of the working copy
// and of the write.
const std::array<RecordField, 13> kRecord = {{
    {"BytesPnl", &Context::CVAR01},
    {"portacom", &Context::CVAR02},
    {"qtdlinha", &Context::CVAR03},
    {"tambytes", &Context::CVAR04},
    {"finalcod", &Context::CVAR05},
    {"velocidR", &Context::CVAR06},
    {"velocidM", &Context::CVAR07},
    {"velocidL", &Context::CVAR08},
    {"pausacod", &Context::CVAR09},
    {"endTCPIP", &Context::CVAR10},
    {"nPortaIP", &Context::CVAR11},
    {"vaicomm", &Context::CVAR12},
    {"vaiTCPIP", &Context::CVAR13},
}};

enum class Kind { Group, Label, Get, Check, Button };
enum class When { Always, Serial, Tcp };
enum class Act { None, Confirmar, Sair };

// One control of the dialog, in control units. A group box gives its
// top-left and bottom-right corners in row, col, width and height. `cvar` is
// the working value a field or check box edits (1 for CVAR01 .. 13 for
// CVAR13). Entry fields are maroon in FBOLD; everything else has the
// dialog's colours and font.
struct Control {
    Kind kind;
    std::string_view objectName;
    std::string_view text; // UTF-8
    int row;
    int col;
    int width;
    int height;
    std::string_view picture = {};
    int cvar = 0;
    When when = When::Always;
    Act act = Act::None;
};

// The masks of "Bytes Total  " and "Caracter por linha" take as many digits
// as BytesPnl (N 5) and tambytes (N 2) hold, so that every value typed can
// be stored.
const std::array<Control, 30> kControls = {{
    {Kind::Group, "sizes_group", "", 30, 15, 145, 137},
    {Kind::Label, "bytespnl_label", "Bytes Total  ", 42, 30, 60, 7},
    {Kind::Label, "qtdlinha_label", "Quantidade Linhas ", 54, 30, 60, 7},
    {Kind::Label, "tambytes_label", "Caracter por linha", 66, 30, 60, 7},
    {Kind::Label, "finalcod_label", "Finalização  ", 78, 30, 60, 7},
    {Kind::Label, "velocidr_label", "Velocidade Rápida ", 90, 30, 60, 7},
    {Kind::Label, "velocidm_label", "Velocidade Média  ", 101, 30, 60, 7},
    {Kind::Label, "velocidl_label", "Velocidade Lenta  ", 114, 30, 60, 7},
    {Kind::Label, "pausacod_label", "Pausa ", 126, 30, 60, 7},
    {Kind::Get, "bytespnl_get", "", 40, 100, 25, 9, "99999", 1},
    {Kind::Get, "qtdlinha_get", "", 52, 100, 10, 9, "9", 3},
    {Kind::Get, "tambytes_get", "", 64, 100, 15, 9, "99", 4},
    {Kind::Get, "finalcod_get", "", 76, 100, 10, 9, "!", 5},
    {Kind::Get, "velocidr_get", "", 88, 100, 10, 9, "!", 6},
    {Kind::Get, "velocidm_get", "", 100, 100, 10, 9, "!", 7},
    {Kind::Get, "velocidl_get", "", 112, 100, 10, 9, "!", 8},
    {Kind::Get, "pausacod_get", "", 124, 100, 10, 9, "!", 9},
    {Kind::Group, "serial_group", "", 30, 140, 65, 260},
    {Kind::Label, "portacom_label", "Porta Serial (COMx)", 54, 150, 60, 7},
    {Kind::Check, "vaicomm_check", "  Comunicação Serial", 42, 150, 80, 7, "", 12},
    {Kind::Get, "portacom_get", "", 52, 210, 10, 9, "9", 2, When::Serial},
    {Kind::Group, "tcpip_group", "", 67, 140, 115, 260},
    {Kind::Label, "endtcpip_label", "Endereço IP", 90, 150, 60, 7},
    {Kind::Label, "nportaip_label", "Porta", 102, 150, 60, 7},
    {Kind::Check, "vaitcpip_check", "  Comunicação TCP-IP", 78, 150, 80, 7, "", 13},
    {Kind::Get, "endtcpip_get", "", 88, 190, 60, 9, "@!K", 10, When::Tcp},
    {Kind::Get, "nportaip_get", "", 100, 190, 20, 9, "99", 11, When::Tcp},
    {Kind::Group, "buttons_group", "", 117, 140, 145, 260},
    {Kind::Button, "confirmar_button", "Confirmar", 126, 150, 50, 12, "", 0, When::Always,
     Act::Confirmar},
    {Kind::Button, "sair_button", "Sair", 126, 202, 50, 12, "", 0, When::Always, Act::Sair},
}};

std::string fileFailure(const std::string& what, const std::string& reason)
{
    return what + " " + store::D00CFG + "\r\n" + reason + "\r\n";
}

std::string openFailure(const std::string& reason)
{
    return fileFailure("Não foi possível abrir o arquivo", reason);
}

// Opens CFG on record 1 and takes the working copy from it. "" when it
// stands; otherwise the stop box's text.
std::string takeRecord(Context& ctx)
{
    const store::Result opened = store::ABRECFG();
    if (!opened.ok()) {
        const store::Failure& failure = opened.failures.front();
        return openFailure(store::failureText(failure));
    }
    dbf::Table* cfg = dbf::workspace().table("CFG");
    if (cfg == nullptr) {
        return openFailure(store::failureText(dbf::Status(dbf::Error::NoSuchAlias, {})));
    }
    // Checked before anything is shown: a write that met a missing field
    // halfway would leave the fields before it changed in the record buffer.
    for (const RecordField& field : kRecord) {
        if (cfg->fieldIndex(field.name) < 0) {
            return openFailure("O arquivo não é uma tabela de configuração: falta o campo " +
                               std::string(field.name) + ".");
        }
    }
    if (cfg->recCount() < 1) {
        return openFailure("O arquivo não contém o registro de configuração.");
    }
    if (const dbf::Status at = cfg->goTo(1); !at.ok()) {
        return openFailure(store::failureText(at));
    }
    for (const RecordField& field : kRecord) {
        std::visit(
            [&](auto member) {
                auto& value = ctx.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, double>) {
                    value = cfg->number(field.name);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    value = cfg->text(field.name);
                } else {
                    value = cfg->logical(field.name);
                }
            },
            field.value);
    }
    ctx.WCOM = ctx.CVAR12;
    ctx.WTCP = ctx.CVAR13;
    return {};
}

// Writes the 13 working values into record 1 of CFG, each in its own type,
// whether changed or not, and commits.
dbf::Status GRAVAPAINEL(const Context& ctx)
{
    dbf::Table* cfg = dbf::workspace().table("CFG");
    if (cfg == nullptr) {
        return dbf::Status(dbf::Error::NoSuchAlias, store::D00CFG);
    }
    if (dbf::Status at = cfg->goTo(1); !at.ok()) {
        return at;
    }
    for (const RecordField& field : kRecord) {
        dbf::Status put = std::visit(
            [&](auto member) {
                const auto& value = ctx.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, double>) {
                    return cfg->putNumber(field.name, value);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return cfg->putText(field.name, value);
                } else {
                    return cfg->putLogical(field.name, value);
                }
            },
            field.value);
        if (!put.ok()) {
            return put;
        }
    }
    return cfg->commit();
}

// A click on either check box ticks it and unticks the other, whatever its
// state before: the two act as a pair of radio buttons.
void chooseTransport(Context& ctx, bool serial)
{
    ctx.CVAR12 = serial;
    ctx.CVAR13 = !serial;
    ctx.WCOM = serial;
    ctx.WTCP = !serial;
    ctx.OCONFIGURAPAINEL->updateControls();
    ctx.OCONFIGURAPAINEL->applyWhens();
}

void confirmar(Context& ctx)
{
    if (const dbf::Status saved = GRAVAPAINEL(ctx); !saved.ok()) {
        // The dialog stays open with the operator's values.
        kit::MSGSTOP(fileFailure("Não foi possível gravar a configuração no arquivo",
                                 store::failureText(saved)),
                     std::string(kAttentionTitle));
        return;
    }
    ctx.OCONFIGURAPAINEL->end();
}

// The value binding of a working value; texts go to the field as the stored
// Windows-1252 bytes.
kit::GetBinding fieldBinding(Context& ctx, int cvar)
{
    return std::visit(
        [&ctx](auto member) -> kit::GetBinding {
            using T = std::remove_reference_t<decltype(ctx.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return kit::GetBinding([&ctx, member] { return kit::GetValue(ctx.*member); },
                                       [&ctx, member](const kit::GetValue& v) {
                                           if (const auto* text = std::get_if<std::string>(&v))
                                               ctx.*member = *text;
                                       });
            } else if constexpr (std::is_same_v<T, double>) {
                return kit::GetBinding(ctx.*member);
            } else {
                return {};
            }
        },
        kRecord[std::size_t(cvar - 1)].value);
}

std::function<bool()> enableCondition(const Context& ctx, When when)
{
    switch (when) {
    case When::Serial: return [&ctx] { return ctx.WCOM; };
    case When::Tcp: return [&ctx] { return ctx.WTCP; };
    case When::Always: break;
    }
    return {};
}

void buildControls(kit::TDialog& dialog, Context& ctx)
{
    ctx.OCONFIGURAPAINEL = &dialog;
    for (const Control& c : kControls) {
        const std::string text(c.text);
        switch (c.kind) {
        case Kind::Group:
            new kit::TGroupBox(&dialog, c.objectName, c.row, c.col, c.width, c.height);
            break;
        case Kind::Label:
            new kit::TLabel(&dialog, c.objectName, c.row, c.col, text, c.width, c.height);
            break;
        case Kind::Get: {
            BmpGetOptions o;
            o.nRow = c.row;
            o.nCol = c.col;
            o.bSetGet = fieldBinding(ctx, c.cvar);
            o.oWnd = &dialog;
            o.nWidth = c.width;
            o.nHeight = c.height;
            o.cPicture = std::string(c.picture);
            o.nClrFore = kit::kMaroon;
            o.oFont = FBOLD;
            o.lPixel = true;
            o.lUpdate = true;
            o.bWhen = enableCondition(ctx, c.when);
            o.objectName = std::string(c.objectName);
            VoTget::New(o);
            break;
        }
        case Kind::Check: {
            const bool serial = c.cvar == 12;
            bool& flag = serial ? ctx.CVAR12 : ctx.CVAR13;
            // The kit takes a check box's caption in the OEM code page.
            new kit::TCheckBox(&dialog, c.objectName, c.row, c.col, c.width, c.height,
                               win::ansiToOem(win::utf8ToCp1252(text)), kit::Binding<bool>(flag),
                               [&ctx, serial] { chooseTransport(ctx, serial); });
            break;
        }
        case Kind::Button:
            new kit::TPushButton(&dialog, c.objectName, c.row, c.col, c.width, c.height, text,
                                 [&ctx, &dialog, act = c.act] {
                                     if (act == Act::Confirmar) {
                                         confirmar(ctx);
                                     } else {
                                         dialog.end();
                                     }
                                 });
            break;
        }
    }
}

} // namespace

void CONFIGURAPAINEL()
{
    const DialogFrame frame = dialogFrame(DialogId::ConfiguraPainel);
    Context ctx;
    if (const std::string failure = takeRecord(ctx); !failure.empty()) {
        (void)dbf::workspace().closeAll();
        kit::MSGSTOP(failure, std::string(kAttentionTitle));
        return;
    }
    runDialog(frame, [&ctx](kit::TDialog& dialog) { buildControls(dialog, ctx); });
    ctx.OCONFIGURAPAINEL = nullptr;
}

} // namespace ui
