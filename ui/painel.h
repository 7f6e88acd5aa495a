#pragma once

#include "ui/editor_context.h"

#include <string>
#include <string_view>

namespace dbf {
class Table;
} // namespace dbf

// The line editor of one panel: the panel's message lines in a grid, ordered
// by posicao, with the buttons that append or insert a line (through the
// line-entry dialog), delete one or all lines, and send the whole list to the
// panel. A line is never edited in place.
//
// PAINEL owns the editor context for as long as its dialog is open; the
// routines below act on that open context and the tables it holds open: the
// send table ENV, the configuration table CFG on record 1, and the panel's
// line table as ARQ with its index attached. After every change of the list
// and after every send the first line is the selected one. Texts are UTF-8.
namespace ui {

// Opens the editor of "Painel 1" .. "Painel 8" and returns once its dialog
// has ended, with every table closed. A line table (or the send or
// configuration table) that cannot be opened is named in a stop box with the
// reason, and the editor does not open.
void PAINEL(const std::string& QUALPAINEL);

// Deletes the selected line after the operator's Yes and numbers the rest
// 1 .. n - 1 in their order; false when the operator answers No.
bool DELETALINHA(EditorContext& editor);

// Empties the line table after the operator's Yes; false on No.
bool DELETAPAINEL(EditorContext& editor);

// Sends the list to the panel "[L" + panel digit + "]" with the byte-count
// box; then the first line is selected again. Always true.
bool VAIPAINEL(EditorContext& editor);

// "[L3]" for "Painel 3".
[[nodiscard]] std::string panelAddress(std::string_view QUALPAINEL);

// The grid's cells of the line the table stands on (UTF-8, "\n" between
// the lines of a cell).
[[nodiscard]] std::string lineNumberCell(const dbf::Table& arq);
[[nodiscard]] std::string commandCell(const dbf::Table& arq);
[[nodiscard]] std::string speedCell(const dbf::Table& arq);
[[nodiscard]] std::string pauseCell(const dbf::Table& arq);
[[nodiscard]] std::string textCell(const dbf::Table& arq);

} // namespace ui
