#pragma once

#include <string>

namespace kit {
class TDialog;
} // namespace kit

// The information box: the product's name and version, the system's full
// name, its revision date and the legal notice, with "Sair". It reads and
// writes no table and has no input.
namespace ui {

// The state of one opening of the box; INFOPAINEL owns it. CTEXTO is never
// changed: the notice, 316 characters in one paragraph (UTF-8). The dialog
// is null before it is built and after it has ended.
struct InfoPainelContext {
    std::string CTEXTO;
    kit::TDialog* OINFOPAINEL = nullptr;
};

// Runs the box modally, owned by the main window, and returns when it has
// ended and every table is closed.
void INFOPAINEL();

} // namespace ui
