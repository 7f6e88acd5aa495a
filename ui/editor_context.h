#pragma once

#include "link/send_context.h"
#include "ui/dialog_frame.h"

#include <string>

namespace kit {
class TBrowse;
class TDialog;
} // namespace kit

// The state of one panel's line editor while its dialog is open. The editor
// (PAINEL) owns it; its line-entry dialog (NOVALINHA) reads the panel, the
// insert flag and position, sets GRAVOU, writes the line table and refreshes
// the grid. The dialog and the grid belong to the editor's dialog and are
// null before it is built and after it ends.
namespace ui {

struct EditorContext {
    std::string QUALPAINEL; // "Painel 1" .. "Painel 8"; the 8th character is the digit
    bool XINSERIR = false;  // true while the line-entry dialog inserts
    int NOVAINSERT = 0;     // position at which an inserted line goes
    bool GRAVOU = true;     // false after the operator declined an empty text
    kit::TDialog* OPAINEL = nullptr;
    kit::TBrowse* OLBX = nullptr;
    DialogRect rect; // the editor's rectangle, in screen pixels
    // Filled from configuration record 1 as the editor opens; the line-entry
    // dialog's page width is its CTAMBYTES.
    lnk::SendContext send;
};

} // namespace ui
