#pragma once

#include "ui/editor_context.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class TDialog;
class TLabel;
class TMultiGet;
} // namespace kit

// The line-entry dialog of the line editor: it composes one message line
// (command, speed, pause, text) and stores it in the panel's line table open
// as ARQ, appended after the last line or inserted at the editor's position
// NOVAINSERT, then shows the editor's grid from its first line again.
//
// The text is typed in one of two ways, chosen by the command: as free text
// for "Rolar", page by page (CTAMBYTES characters each, trailing blanks
// kept) for the other commands that carry text. The five commands whose
// frame carries no text take their own name as text.
//
// Texts are UTF-8 here; the line table holds Windows-1252.
namespace ui {

class VoTget;

// The command names, in the order the command list offers them; the first
// is one blank.
inline constexpr std::array<std::string_view, 15> CPADRAO = {
    " ",           "Fixa",         "Rolar",         "Subir",
    "Descer",      "Abrir Centro", "Abrir Direita", "Abrir Esquerda",
    "Come-Come",   "Piscando",     "Horário",       "Data",
    "Temperatura", "Joga Letra",   "Limpar",
};

// The speed names; the 12th character of each but the first is the speed
// selector stored in efeito.
inline constexpr std::array<std::string_view, 4> CVELOC = {
    " ",
    "Velocidade Rápida",
    "Velocidade Média",
    "Velocidade Lenta",
};

// A panel's list holds at most this many lines: posicao has three digits.
inline constexpr unsigned kMaxLines = 999;

// The entry state of one opening of the dialog, made afresh each time. The
// dialog's controls are bound to its members, so it outlives the dialog;
// the control pointers are good while the dialog is open.
struct LineEntryContext {
    explicit LineEntryContext(EditorContext& editorContext);

    EditorContext& editor;

    std::string _PADRAO = " "; // chosen command name
    std::string _VELOC = " ";  // chosen speed name
    int _PAUSA = 0;            // pause digit, 0 .. 9
    std::string _LINHA;        // composed text, line breaks "\r\n"
    std::string _GETFIX;       // page being typed: CTAMBYTES characters
    bool WVEL = true;          // the speed list is usable
    bool WPAU = true;          // the pause field is usable
    bool WMUL = false;         // the free-text field is usable
    bool WFIX = false;         // the page field is usable

    kit::TDialog* dialog = nullptr;
    kit::TMultiGet* freeText = nullptr;
    kit::TLabel* counter = nullptr;
    VoTget* page = nullptr;
};

// Opens the dialog for the editor's panel, modally, owned by the editor's
// dialog, and returns when it has closed. A list that already holds
// kMaxLines lines gets a stop box instead and nothing is stored.
void NOVALINHA(EditorContext& editor);

// The dialog's title: appending or inserting at NOVAINSERT.
[[nodiscard]] std::string lineEntryTitle(const EditorContext& editor);

// The input mode of a command: which of the speed list, the pause field, the
// free-text field and the page field are usable, whether the page field is
// shown, and for five commands the text. Never refuses.
bool VERPADRAO(LineEntryContext& entry, const std::string& command);

// Appends the page to the text and empties the page field, which keeps the
// focus; false, without a message, for an all-blank page.
bool MANDAGET(LineEntryContext& entry);

// The free-text field's change handler, before every typed character: the
// counter shows the count after the key; past 256 characters a stop box
// warns (true), otherwise nothing (no value). The key is never refused.
std::optional<bool> CONTAGET(kit::TMultiGet& field, kit::TLabel& counter);

// Stores the line and refreshes the editor's grid; sets GRAVOU. False when
// the operator declined to store an empty text, or when the line table could
// not be written (a stop box names the file and the reason, and the list is
// as it was).
bool GRAVALINHA(LineEntryContext& entry);

} // namespace ui
