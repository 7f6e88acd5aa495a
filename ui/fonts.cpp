#include "ui/fonts.h"

#include "platform/kit/font.h"

namespace ui {

const kit::TFont* FBOLD = nullptr;
const kit::TFont* FNORMAL = nullptr;
const kit::TFont* FFIXA = nullptr;
const kit::TFont* FTIMES = nullptr;

bool PFONTES()
{
    // Never deleted: the fonts live as long as the program, and a control of
    // any screen may still point at one while the program ends.
    if (FBOLD == nullptr) {
        FBOLD = new kit::TFont("MS Sans Serif", kit::TFont::kDefaultWidth,
                               kit::TFont::kDefaultHeight, 700);
    }
    if (FNORMAL == nullptr) {
        FNORMAL = new kit::TFont("MS Sans Serif", kit::TFont::kDefaultWidth,
                                 kit::TFont::kDefaultHeight, 0);
    }
    if (FTIMES == nullptr) {
        FTIMES = new kit::TFont("Times New Roman", 12, 24, 700);
    }
    if (FFIXA == nullptr) {
        FFIXA = new kit::TFont("Courier New", 8, 14, 0);
    }
    return true;
}

} // namespace ui
