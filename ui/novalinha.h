#pragma once

#include "ui/editor_context.h"

// The line-entry dialog of the line editor: one new line for the panel the
// editor shows, appended or inserted at the editor's position, written to the
// panel's line table and shown in the editor's grid.
namespace ui {

void NOVALINHA(EditorContext& editor);

} // namespace ui
