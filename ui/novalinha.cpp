#include "ui/novalinha.h"

#include "link/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/browse.h"
#include "platform/kit/color.h"
#include "platform/kit/combo_box.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/group_box.h"
#include "platform/kit/label.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "platform/win/codepage.h"
#include "store/data_files.h"
#include "store/failure_text.h"
#include "ui/dialog_frame.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/voget.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace ui {
namespace {

constexpr std::string_view kLineTableAlias = "ARQ";
constexpr int kTextWidth = 256;    // texto C 256
constexpr int kSpeedLetterAt = 11; // the 12th character of a speed name

constexpr std::string_view kEmptyQuestion = " Nenhuma mensagem para gravar, continuar   ";
constexpr std::string_view kTooLongText =
    " Ultrapassou a quantidade de caracteres  \r\n para esta instrução";
constexpr std::string_view kTooLongTitle = " Atenção";

// What the one loop below makes of a row, and what the row is tied to.
enum class Kind { GroupBox, Label, ComboBox, Get, MultiGet, PushButton };
enum class Role { None, Command, Speed, Pause, FreeText, Page, Counter, Confirm, Leave };
enum class FontId { Dialog, Bold, Fixa };

// Places and sizes in control units; a group box gives its corners
// (top, left) and (bottom, right) in row, col, width, height; -1 lets a
// label fit its text. `usable` names the flag the control's enable
// condition reads; none: always usable.
struct ControlRow {
    Kind kind;
    std::string_view name;
    std::string_view text;
    int row;
    int col;
    int width;
    int height;
    FontId font;
    kit::COLORREF color;
    bool LineEntryContext::*usable;
    Role role;
};

constexpr kit::COLORREF kDefault = kit::kNoColor;
constexpr kit::COLORREF kNavy = kit::kNavy;
constexpr kit::COLORREF kBlack = kit::kBlack;

// In order of creation, which the Tab key follows among the usable controls.
const std::array<ControlRow, 15> kControls = {{
    {Kind::GroupBox, "comando_box", "", 5, 5, 40, 330, FontId::Dialog, kDefault, nullptr,
     Role::None},
    {Kind::Label, "comando_label", "Comando", 12, 15, -1, -1, FontId::Dialog, kDefault, nullptr,
     Role::None},
    {Kind::Label, "velocidade_label", "Velocidade", 12, 110, -1, -1, FontId::Dialog, kDefault,
     nullptr, Role::None},
    {Kind::ComboBox, "comando_list", "", 20, 15, 70, 90, FontId::Bold, kNavy, nullptr,
     Role::Command},
    {Kind::ComboBox, "velocidade_list", "", 20, 110, 70, 90, FontId::Bold, kNavy,
     &LineEntryContext::WVEL, Role::Speed},
    {Kind::Label, "pausa_label", "Tempo de Pausa", 22, 200, 50, 7, FontId::Dialog, kBlack, nullptr,
     Role::None},
    {Kind::Get, "pausa_get", "9", 20, 250, 20, 10, FontId::Bold, kNavy, &LineEntryContext::WPAU,
     Role::Pause},
    {Kind::GroupBox, "texto_box", "", 45, 5, 130, 330, FontId::Dialog, kDefault, nullptr,
     Role::None},
    {Kind::Label, "composicao_label", "Composição do texto para enviar ao Painel", 55, 15, -1, -1,
     FontId::Dialog, kBlack, nullptr, Role::None},
    {Kind::MultiGet, "texto_edit", "", 63, 15, 310, 25, FontId::Fixa, kNavy,
     &LineEntryContext::WMUL, Role::FreeText},
    {Kind::Get, "pagina_get", "@K", 110, 15, 100, 10, FontId::Fixa, kNavy, &LineEntryContext::WFIX,
     Role::Page},
    {Kind::Label, "contador_label", "0", 56, 145, 30, 7, FontId::Dialog, kDefault, nullptr,
     Role::Counter},
    {Kind::GroupBox, "botoes_box", "", 135, 5, 162, 330, FontId::Dialog, kDefault, nullptr,
     Role::None},
    {Kind::PushButton, "confirmar_button", "Confirmar", 143, 15, 60, 12, FontId::Dialog, kDefault,
     nullptr, Role::Confirm},
    {Kind::PushButton, "sair_button", "Sair", 143, 76, 60, 12, FontId::Dialog, kDefault, nullptr,
     Role::Leave},
}};

// The input modes of the commands. A command not listed takes the last row.
struct InputMode {
    std::string_view command;
    bool WVEL;
    bool WPAU;
    bool WMUL;
    bool WFIX;
    bool pageShown;
    bool textIsName; // the text becomes the command's name
};

constexpr std::array<InputMode, 8> kInputModes = {{
    {"Rolar", true, false, true, false, false, false},
    {"Subir", true, true, false, true, true, false},
    {"Descer", true, true, false, true, true, false},
    {"Come-Come", false, false, false, false, true, true},
    {"Limpar", false, false, false, false, true, true},
    {"Horário", false, true, false, false, true, true},
    {"Data", false, true, false, false, true, true},
    {"Temperatura", false, true, false, false, true, true},
}};
constexpr InputMode kOtherCommands{"", false, true, false, true, true, false};

const InputMode& inputMode(std::string_view command)
{
    for (const InputMode& mode : kInputModes) {
        if (mode.command == command) {
            return mode;
        }
    }
    return kOtherCommands;
}

const kit::TFont* fontOf(FontId id)
{
    switch (id) {
    case FontId::Bold: return FBOLD;
    case FontId::Fixa: return FFIXA;
    case FontId::Dialog: break;
    }
    return nullptr;
}

std::vector<std::string> items(Role role)
{
    std::vector<std::string> names;
    if (role == Role::Command) {
        names.assign(CPADRAO.begin(), CPADRAO.end());
    } else {
        names.assign(CVELOC.begin(), CVELOC.end());
    }
    return names;
}

// A text counts as empty when it holds nothing but blanks, tabs and line
// breaks.
bool isEmptyText(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A "Rolar" text scrolls as one line: each line break becomes one blank.
std::string oneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') {
            line += ' ';
        } else if (c != '\n') {
            line += c;
        }
    }
    return line;
}

std::string pageOfBlanks(long width)
{
    return std::string(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
}

void makeControls(LineEntryContext& entry, kit::TDialog& dialog)
{
    for (const ControlRow& c : kControls) {
        const std::string text(c.text);
        kit::TControl* control = nullptr;
        switch (c.kind) {
        case Kind::GroupBox:
            control = new kit::TGroupBox(&dialog, c.name, c.row, c.col, c.width, c.height);
            break;
        case Kind::Label: {
            auto* label = new kit::TLabel(&dialog, c.name, c.row, c.col, text, c.width, c.height);
            if (c.role == Role::Counter) {
                entry.counter = label;
            }
            control = label;
            break;
        }
        case Kind::ComboBox: {
            std::string& value = c.role == Role::Command ? entry._PADRAO : entry._VELOC;
            auto* list = new kit::TComboBox(&dialog, c.name, c.row, c.col, c.width, c.height,
                                            items(c.role), value);
            if (c.role == Role::Command) {
                list->setValid([&entry] { return VERPADRAO(entry, entry._PADRAO); });
            }
            control = list;
            break;
        }
        case Kind::Get: {
            BmpGetOptions o;
            o.nRow = c.row;
            o.nCol = c.col;
            o.oWnd = &dialog;
            o.nWidth = c.width;
            o.nHeight = c.height;
            o.cPicture = text;
            o.nClrFore = c.color;
            o.oFont = fontOf(c.font);
            o.lPixel = true;
            o.lUpdate = true;
            o.objectName = std::string(c.name);
            if (c.role == Role::Pause) {
                o.bSetGet = entry._PAUSA;
            } else {
                o.bSetGet = entry._GETFIX;
                o.bValid = [&entry] { return MANDAGET(entry); };
            }
            auto* get = VoTget::New(o);
            if (c.role == Role::Page) {
                entry.page = get;
            }
            control = get;
            break;
        }
        case Kind::MultiGet: {
            auto* edit =
                new kit::TMultiGet(&dialog, c.name, c.row, c.col, c.width, c.height, entry._LINHA);
            edit->setOnChange([&entry](kit::TMultiGet& field) {
                (void)CONTAGET(field, *entry.counter);
                return true;
            });
            entry.freeText = edit;
            control = edit;
            break;
        }
        case Kind::PushButton: {
            auto* button =
                new kit::TPushButton(&dialog, c.name, c.row, c.col, c.width, c.height, text);
            if (c.role == Role::Confirm) {
                button->setAction([&entry, &dialog] {
                    (void)GRAVALINHA(entry);
                    if (entry.editor.GRAVOU) {
                        dialog.end();
                    }
                });
            } else {
                button->setAction([&dialog] { dialog.end(); });
            }
            button->setCancel(true);
            control = button;
            break;
        }
        }
        // The entry field takes its font and colour at creation.
        if (c.kind != Kind::Get) {
            if (const kit::TFont* font = fontOf(c.font)) {
                control->useFont(*font);
            }
            if (c.color != kDefault) {
                control->setTextColor(c.color);
            }
        }
        if (c.usable != nullptr) {
            control->setWhen([&entry, flag = c.usable] { return entry.*flag; });
        }
    }
}

std::string attentionTitle()
{
    return std::string(kAttentionTitle);
}

// The line table of the editor's panel, by the digit that ends its name.
std::string panelTable(const EditorContext& editor)
{
    const std::string& name = editor.QUALPAINEL;
    if (name.size() >= 8 && name[7] >= '1' && name[7] < char('1' + store::kPanelCount)) {
        return store::panelFiles(name[7] - '0').table;
    }
    return name;
}

// The positions of the lines at NOVAINSERT or after go up by one, from the
// highest down, so that no line raised is met again. `raised` lists the
// records raised, for the undoing.
dbf::Status makeRoom(dbf::Table& arq, const LineEntryContext& entry,
                     std::vector<std::uint32_t>& raised)
{
    arq.setDescending(true);
    dbf::Status st = arq.goTop();
    while (st.ok() && !arq.eof()) {
        if (arq.number("posicao") >= entry.editor.NOVAINSERT) {
            raised.push_back(arq.recNo());
        }
        st = arq.skip(1);
    }
    for (const std::uint32_t recNo : raised) {
        if (!st.ok()) {
            break;
        }
        st = arq.goTo(recNo);
        if (st.ok()) {
            st = arq.putNumber("posicao", arq.number("posicao") + 1);
        }
    }
    return st;
}

// `raised` and `appended` say what was done, also when a step fails, so
// that undoStore can put the list back.
dbf::Status storeLine(dbf::Table& arq, const LineEntryContext& entry, const std::string& text,
                      std::vector<std::uint32_t>& raised, std::uint32_t& appended)
{
    const EditorContext& editor = entry.editor;
    // The number of lines + 1 is the new record's number in a table that
    // keeps no deleted records.
    const double position =
        editor.XINSERIR ? double(editor.NOVAINSERT) : double(arq.keyCount()) + 1;
    // A record left deleted by an earlier failed write goes first, so that
    // the record numbers stay 1 .. n.
    dbf::Status st;
    if (arq.recCount() != arq.keyCount()) {
        st = arq.pack();
    }
    if (st.ok() && editor.XINSERIR) {
        st = makeRoom(arq, entry, raised);
    }
    if (st.ok()) {
        st = arq.append();
    }
    if (!st.ok()) {
        return st;
    }
    appended = arq.recNo();
    const std::string comando = win::utf8ToCp1252(entry._PADRAO);
    std::string efeito = " ";
    if (entry._VELOC.size() > kSpeedLetterAt && lnk::trimBlanks(entry._VELOC) != "") {
        efeito = entry._VELOC.substr(kSpeedLetterAt, 1);
    }
    const std::string texto = win::utf8ToCp1252(text).substr(0, kTextWidth);
    for (dbf::Status put : {arq.putNumber("posicao", position), arq.putText("comando", comando),
                            arq.putText("efeito", efeito), arq.putNumber("tempo", entry._PAUSA),
                            arq.putText("texto", texto)}) {
        if (!put.ok()) {
            return put;
        }
    }
    return arq.commit();
}

// Puts the list back as it was before storeLine: the raised positions down
// again, the new record removed. Packing writes the whole table anew, so the
// file holds the old list again when the disk lets it.
void undoStore(dbf::Table& arq, const std::vector<std::uint32_t>& raised, std::uint32_t appended)
{
    for (const std::uint32_t recNo : raised) {
        if (arq.goTo(recNo).ok()) {
            (void)arq.putNumber("posicao", arq.number("posicao") - 1);
        }
    }
    if (appended != 0 && arq.goTo(appended).ok()) {
        (void)arq.deleteRecord();
    }
    (void)arq.pack();
}

} // namespace

LineEntryContext::LineEntryContext(EditorContext& editorContext)
    : editor(editorContext), _GETFIX(pageOfBlanks(editorContext.send.CTAMBYTES))
{}

std::string lineEntryTitle(const EditorContext& editor)
{
    if (editor.XINSERIR) {
        return "  Inserindo linha no " + editor.QUALPAINEL + " posição " +
               std::to_string(editor.NOVAINSERT);
    }
    return "  Adicionar Linhas no " + editor.QUALPAINEL;
}

void NOVALINHA(EditorContext& editor)
{
    if (const dbf::Table* arq = dbf::workspace().table(kLineTableAlias);
        arq != nullptr && arq->keyCount() >= kMaxLines) {
        kit::MSGSTOP("A lista de linhas do " + editor.QUALPAINEL + " está cheia (" +
                         std::to_string(kMaxLines) + " linhas).   ",
                     attentionTitle());
        return;
    }
    LineEntryContext entry(editor);
    runDialog(lineEntryFrame(editor.rect, lineEntryTitle(editor), editor.OPAINEL),
              [&entry](kit::TDialog& dialog) {
                  entry.dialog = &dialog;
                  makeControls(entry, dialog);
                  // At the fixed place the page field appears only once a
                  // command that takes pages is chosen.
                  if (opensAtFixedPlace(PVIDEO)) {
                      entry.page->hide();
                  }
              });
}

bool VERPADRAO(LineEntryContext& entry, const std::string& command)
{
    const std::string_view name = lnk::trimBlanks(command);
    const InputMode& mode = inputMode(name);
    entry.WVEL = mode.WVEL;
    entry.WPAU = mode.WPAU;
    entry.WMUL = mode.WMUL;
    entry.WFIX = mode.WFIX;
    if (entry.page != nullptr) {
        entry.page->setVisible(mode.pageShown);
    }
    if (mode.textIsName) {
        entry._LINHA = std::string(name);
    }
    if (entry.dialog != nullptr) {
        entry.dialog->updateControls();
    }
    return true;
}

bool MANDAGET(LineEntryContext& entry)
{
    if (lnk::trimBlanks(entry._GETFIX).empty()) {
        return false;
    }
    entry._LINHA += entry._GETFIX;
    entry._GETFIX = pageOfBlanks(entry.editor.send.CTAMBYTES);
    if (entry.dialog != nullptr) {
        entry.dialog->updateControls();
    }
    if (entry.page != nullptr) {
        entry.page->giveFocus();
    }
    return true;
}

std::optional<bool> CONTAGET(kit::TMultiGet& field, kit::TLabel& counter)
{
    const int n = field.charCount() + 1;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%10d", n);
    counter.setText(shown);
    if (n > kTextWidth) {
        kit::MSGSTOP(std::string(kTooLongText), std::string(kTooLongTitle));
        return true;
    }
    return std::nullopt;
}

bool GRAVALINHA(LineEntryContext& entry)
{
    EditorContext& editor = entry.editor;
    if (isEmptyText(entry._LINHA) &&
        !kit::MSGNOYES(std::string(kEmptyQuestion), attentionTitle())) {
        editor.GRAVOU = false;
        return false;
    }
    const std::string text =
        lnk::trimBlanks(entry._PADRAO) == "Rolar" ? oneLine(entry._LINHA) : entry._LINHA;

    dbf::Table* arq = dbf::workspace().table(kLineTableAlias);
    dbf::Status st(dbf::Error::NotFound, panelTable(editor) + ": the line table is not open");
    std::vector<std::uint32_t> raised;
    std::uint32_t appended = 0;
    if (arq != nullptr) {
        st = storeLine(*arq, entry, text, raised, appended);
        if (!st.ok()) {
            undoStore(*arq, raised, appended);
        }
        arq->setDescending(false);
        (void)arq->goTop();
    }
    if (editor.OLBX != nullptr) {
        editor.OLBX->goTop();
        editor.OLBX->refresh();
    }
    if (!st.ok()) {
        // The dialog stays open with everything composed, so nothing is lost.
        kit::MSGSTOP("Não foi possível gravar a linha no arquivo " + panelTable(editor) + ".\r\n" +
                         store::failureText(st),
                     attentionTitle());
        editor.GRAVOU = false;
        return false;
    }
    editor.GRAVOU = true;
    return true;
}

} // namespace ui
