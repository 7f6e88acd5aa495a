#include "ui/painel.h"

#include "link/frame.h"
#include "link/send_context.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/browse.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/group_box.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/push_button.h"
#include "platform/win/codepage.h"
#include "store/data_files.h"
#include "store/failure_text.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/novalinha.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace ui {
namespace {

constexpr std::string_view kLineAlias = "ARQ";
constexpr std::string_view kQuestionTitle = " Atenção";

// Row colours by place in the list, and the area below the last row.
constexpr kit::COLORREF kOddPlace = 9681566;   // RGB(158, 186, 147)
constexpr kit::COLORREF kEvenPlace = 12632256; // silver
constexpr kit::COLORREF kBelowRows = 14215660; // RGB(236, 233, 216)

// A cell shows at most three lines of 85 characters; the 256th character of
// a text is never shown.
constexpr std::size_t kCellLine = 85;

dbf::Table* lineTable()
{
    return dbf::workspace().table(kLineAlias);
}

long storedNumber(const dbf::Table& table, std::string_view field)
{
    const double value = table.number(field);
    return std::isfinite(value) ? std::lround(value) : 0;
}

// The panel's number, 1 .. 8, from "Painel 1" .. "Painel 8"; none for any
// other name.
std::optional<int> panelNumber(std::string_view QUALPAINEL)
{
    if (QUALPAINEL.size() != 8 || QUALPAINEL.substr(0, 7) != "Painel ")
        return std::nullopt;
    const char digit = QUALPAINEL[7];
    if (digit < '1' || digit > '0' + store::kPanelCount)
        return std::nullopt;
    return digit - '0';
}

bool allBlanks(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// `owner`: " do Painel 3" for a panel's file, "" for the others.
std::string openFailureText(const std::string& file, const std::string& owner,
                            const dbf::Status& status)
{
    return "Não foi possível abrir o arquivo " + file + owner + ".\r\n" +
           store::failureText(status) + "\r\n";
}

// Opens the panel's line table as ARQ with its index attached, on its first
// line. A failure leaves ARQ closed and is described for the operator.
std::optional<std::string> openLineTable(int panel)
{
    const std::string owner = " do Painel " + std::to_string(panel);
    const std::string table = store::panelFiles(panel).table;
    const std::string index = store::panelFiles(panel).index;
    dbf::Workspace& ws = dbf::workspace();
    if (const dbf::Status opened = ws.open(kLineAlias, table); !opened.ok())
        return openFailureText(table, owner, opened);
    // A damaged index is built again from the table, as a missing one is.
    dbf::Status attached = ws.table(kLineAlias)->attachIndex(index, store::kLineIndexKey);
    if (attached.ok())
        attached = ws.table(kLineAlias)->goTop();
    if (!attached.ok()) {
        (void)ws.close(kLineAlias);
        return openFailureText(index, owner, attached);
    }
    return std::nullopt;
}

void showFirstLine(EditorContext& editor)
{
    if (editor.OLBX != nullptr) {
        editor.OLBX->goTop();
    } else if (dbf::Table* arq = lineTable()) {
        (void)arq->goTop();
    }
}

// A change of the list that did not reach the file: the operator is told,
// and the list is read again from the file, so that it shows what the file
// holds. Should even that fail, the editor ends.
void writeFailed(EditorContext& editor, const dbf::Status& status)
{
    const std::optional<int> panel = panelNumber(editor.QUALPAINEL);
    const std::string file = store::panelFiles(panel.value_or(1)).table;
    kit::MSGSTOP("Não foi possível gravar o arquivo " + file + " do " + editor.QUALPAINEL +
                     ".\r\n" + store::failureText(status) + "\r\n",
                 std::string(kAttentionTitle));
    (void)dbf::workspace().close(kLineAlias);
    if (const std::optional<std::string> failure = openLineTable(panel.value_or(1))) {
        if (editor.OLBX != nullptr)
            editor.OLBX->refresh();
        kit::MSGSTOP(*failure, std::string(kAttentionTitle));
        if (editor.OPAINEL != nullptr)
            editor.OPAINEL->end();
        return;
    }
    showFirstLine(editor);
}

// After a change of the list: the first line again, or the failure told.
// True either way: the operator's Yes was carried out as far as it could be.
bool changed(EditorContext& editor, const dbf::Status& status)
{
    if (status.ok())
        showFirstLine(editor);
    else
        writeFailed(editor, status);
    return true;
}

// Gives the lines the positions 1 .. n in their order. The record numbers are
// taken first: changing a key while walking its own order could skip lines
// that shared a position.
dbf::Status renumber(dbf::Table& arq)
{
    std::vector<std::uint32_t> records;
    for (dbf::Status st = arq.goTop(); !arq.eof(); st = arq.skip()) {
        if (!st.ok())
            return st;
        records.push_back(arq.recNo());
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (dbf::Status st = arq.goTo(records[i]); !st.ok())
            return st;
        const long position = long(i + 1);
        if (storedNumber(arq, "posicao") == position)
            continue;
        if (dbf::Status st = arq.putNumber("posicao", double(position)); !st.ok())
            return st;
    }
    return arq.commit();
}

void novaLinha(EditorContext& editor)
{
    editor.XINSERIR = false;
    NOVALINHA(editor);
}

void inserirLinha(EditorContext& editor)
{
    // An empty list has no selected line: the new line takes position 1, so
    // that the positions stay 1 .. n.
    const dbf::Table* arq = lineTable();
    editor.NOVAINSERT = arq != nullptr && !arq->eof() ? int(storedNumber(*arq, "posicao")) : 1;
    editor.XINSERIR = true;
    NOVALINHA(editor);
}

void excluirLinha(EditorContext& editor)
{
    (void)DELETALINHA(editor);
}

void excluirTudo(EditorContext& editor)
{
    (void)DELETAPAINEL(editor);
}

void enviarPainel(EditorContext& editor)
{
    (void)VAIPAINEL(editor);
}

void sair(EditorContext& editor)
{
    if (editor.OPAINEL != nullptr)
        editor.OPAINEL->end();
}

struct ColumnSpec {
    std::string_view header;
    int width; // pixels
    std::string (*content)(const dbf::Table&);
};

constexpr std::array<ColumnSpec, 5> kColumns = {{
    {"Lin ", 30, lineNumberCell},
    {"Comando", 85, commandCell},
    {"V", 15, speedCell},
    {"P", 15, pauseCell},
    {"Texto da linha", 300, textCell},
}};

// The buttons of the row below the grid, in control units; none is a default
// button.
struct ButtonSpec {
    std::string_view objectName;
    std::string_view caption;
    int col;
    int width;
    std::string_view tooltip;       // "" for none
    void (*action)(EditorContext&); // null: none
    bool enabled;
    bool cancel;
};

constexpr int kButtonRow = 170;
constexpr int kButtonHeight = 12;

constexpr std::array<ButtonSpec, 7> kButtons = {{
    {"nova_linha_button", "Nova Linha", 10, 50,
     "Adiciona uma nova linha, ao final das linhas existentes.", novaLinha, true, false},
    {"inserir_linha_button", "Inserir Linha", 61, 50,
     "Insere uma linha, no lugar da linha selecionada, movendo as demais linhas uma posição "
     "para baixo",
     inserirLinha, true, false},
    // Shown, never usable: a line is changed by deleting it and entering it
    // again.
    {"editar_linha_button", "Editar Linha", 112, 50, "", nullptr, false, false},
    {"excluir_linha_button", "Excluir Linha", 162, 50, "Exclui a linha selecionada.", excluirLinha,
     true, false},
    {"excluir_tudo_button", "Excluir Tudo", 213, 50, "Exclui todas a linhas do painel.",
     excluirTudo, true, false},
    {"enviar_painel_button", "Enviar Painel", 264, 63, "Enviar dados para o painel.", enviarPainel,
     true, false},
    {"sair_button", "Sair", 328, 50, "", sair, true, true},
}};

void buildGrid(kit::TDialog& dialog, EditorContext& editor)
{
    auto* grid =
        new kit::TBrowse(&dialog, "linhas_browse", 6, 3, 385, 152, std::string(kLineAlias));
    if (FFIXA != nullptr)
        grid->useFont(*FFIXA);
    grid->setHeaderHeight(20);
    // Three lines of the fixed font.
    grid->setRowHeight(45);
    grid->setCellMargin(2);
    grid->setHeaderColors(kit::GetSysColor(kit::COLOR_BTNTEXT),
                          kit::GetSysColor(kit::COLOR_BTNFACE));
    grid->setFrameColor(kit::GetSysColor(kit::COLOR_BTNSHADOW));
    grid->setRowColors([](std::uint32_t) { return kit::kNavy; },
                       [](std::uint32_t place) { return place % 2 == 0 ? kEvenPlace : kOddPlace; });
    // The selected row looks the same whether or not the grid has the focus.
    const kit::COLORREF highlight = kit::GetSysColor(kit::COLOR_HIGHLIGHT);
    grid->setSelectedColors(kit::kWhite, highlight);
    grid->setSelectedColorsUnfocused(kit::kWhite, highlight);
    grid->setEmptyColor(kBelowRows);
    for (const ColumnSpec& column : kColumns)
        grid->addColumn({std::string(column.header), column.width, column.content});
    editor.OLBX = grid;
}

void buildControls(kit::TDialog& dialog, EditorContext& editor)
{
    editor.OPAINEL = &dialog;
    buildGrid(dialog, editor);
    new kit::TGroupBox(&dialog, "controles_group", 162, 5, 187, 383, " Controles ");
    for (const ButtonSpec& row : kButtons) {
        auto* button = new kit::TPushButton(&dialog, row.objectName, kButtonRow, row.col, row.width,
                                            kButtonHeight, std::string(row.caption));
        if (row.action != nullptr)
            button->setAction([&editor, action = row.action] { action(editor); });
        if (!row.tooltip.empty())
            button->setToolTipText(std::string(row.tooltip));
        button->setCancel(row.cancel);
        if (!row.enabled) {
            button->setEnabled(false);
            // Whatever the dialog enables again, this one stays off.
            button->setWhen([] { return false; });
        }
    }
}

} // namespace

std::string panelAddress(std::string_view QUALPAINEL)
{
    const char digit = QUALPAINEL.size() >= 8 ? QUALPAINEL[7] : ' ';
    return std::string("[L") + digit + "]";
}

std::string lineNumberCell(const dbf::Table& arq)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3ld", storedNumber(arq, "posicao"));
    return text;
}

std::string commandCell(const dbf::Table& arq)
{
    const std::string comando = arq.text("comando");
    // "Abrir Centro" shows "Abrir" above "Centro".
    if (comando.compare(0, 5, "Abrir") == 0)
        return "Abrir\n" +
               win::cp1252ToUtf8(comando.substr(std::min<std::size_t>(6, comando.size()), 10));
    return win::cp1252ToUtf8(comando);
}

std::string speedCell(const dbf::Table& arq)
{
    return win::cp1252ToUtf8(arq.text("efeito"));
}

std::string pauseCell(const dbf::Table& arq)
{
    return std::to_string(storedNumber(arq, "tempo"));
}

std::string textCell(const dbf::Table& arq)
{
    const std::string texto = arq.text("texto");
    auto part = [&texto](std::size_t n) {
        const std::size_t from = n * kCellLine;
        return from < texto.size() ? std::string_view(texto).substr(from, kCellLine)
                                   : std::string_view();
    };
    if (allBlanks(part(1)))
        return win::cp1252ToUtf8(part(0));
    return win::cp1252ToUtf8(part(0)) + "\n" + win::cp1252ToUtf8(part(1)) + "\n" +
           win::cp1252ToUtf8(part(2));
}

bool DELETALINHA(EditorContext& editor)
{
    dbf::Table* arq = lineTable();
    // On an empty list the question names line 0, as the empty record reads.
    const long position = arq != nullptr ? storedNumber(*arq, "posicao") : 0;
    if (!kit::MSGNOYES("Confirma exclusão da linha " + std::to_string(position) + " do " +
                           editor.QUALPAINEL + "   ",
                       std::string(kQuestionTitle))) {
        return false;
    }
    if (arq != nullptr && !arq->eof()) {
        dbf::Status st = arq->deleteRecord();
        if (st.ok())
            st = arq->pack();
        if (st.ok())
            st = renumber(*arq);
        return changed(editor, st);
    }
    showFirstLine(editor);
    return true;
}

bool DELETAPAINEL(EditorContext& editor)
{
    if (!kit::MSGNOYES("Confirma exclusão de todas as linhas do " + editor.QUALPAINEL + "    ",
                       std::string(kQuestionTitle))) {
        return false;
    }
    if (dbf::Table* arq = lineTable()) {
        dbf::Status st = arq->zap();
        if (st.ok())
            st = arq->commit();
        return changed(editor, st);
    }
    showFirstLine(editor);
    return true;
}

bool VAIPAINEL(EditorContext& editor)
{
    (void)lnk::MANDAPAINEL(panelAddress(editor.QUALPAINEL), editor.send, "S");
    showFirstLine(editor);
    if (editor.OLBX != nullptr)
        editor.OLBX->giveFocus();
    return true;
}

void PAINEL(const std::string& QUALPAINEL)
{
    EditorContext editor;
    editor.QUALPAINEL = QUALPAINEL;

    const DialogFrame frame = dialogFrame(DialogId::Painel, QUALPAINEL);
    editor.rect = frame.rect;

    // The editor works only with every table it needs: a table it could not
    // open would leave lines unsaved or a send without its configuration.
    store::Result opened;
    editor.send = lnk::openSendContext(&opened);
    std::string failures;
    for (const store::Failure& failure : opened.failures)
        failures += openFailureText(failure.file, "", dbf::Status(failure.code, failure.reason));
    if (const std::optional<int> panel = panelNumber(QUALPAINEL); panel && failures.empty()) {
        if (const std::optional<std::string> failure = openLineTable(*panel))
            failures = *failure;
    }
    if (!failures.empty()) {
        (void)dbf::workspace().closeAll();
        kit::MSGSTOP(failures, std::string(kAttentionTitle));
        return;
    }

    runDialog(frame, [&editor](kit::TDialog& dialog) { buildControls(dialog, editor); });
    editor.OPAINEL = nullptr;
    editor.OLBX = nullptr;
}

} // namespace ui
