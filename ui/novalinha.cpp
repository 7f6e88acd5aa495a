#include "ui/novalinha.h"

namespace ui {

void NOVALINHA(EditorContext& editor)
{
    (void)editor;
}

} // namespace ui
