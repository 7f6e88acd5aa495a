#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kit {
class TDialog;
} // namespace kit

// What every dialog of the program shares: its rectangle from the screen
// width, its title, owner, font and modality, the white header band of four
// of them, and the closing of every table when it ends.
//
// A dialog's rectangle is in screen pixels; the controls inside it (header
// band included) are placed in control units of two pixels each.
namespace ui {

enum class DialogId {
    AcertaHora,      // date and time of the panels
    ZerarPainel,     // clear the panels
    ConfiguraPainel, // set-up
    InfoPainel,      // information box
    Painel,          // line editor of one panel
};

// LI top, CI left, LF bottom, CF right, in screen pixels.
struct DialogRect {
    int LI = 0;
    int CI = 0;
    int LF = 0;
    int CF = 0;

    [[nodiscard]] int width() const { return CF - CI; }
    [[nodiscard]] int height() const { return LF - LI; }
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

// One blank or text label of a header band, in control units.
struct BandLabel {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

// The white band in the top-left corner of four dialogs: blank labels in
// order of creation, then the explanation label (empty text: none), then the
// header bitmap at its natural size.
struct HeaderBand {
    std::span<const BandLabel> blanks;
    BandLabel explanation;
    std::string_view explanationText; // UTF-8; "" when the dialog has none
    int bitmapTop = 0;
    int bitmapLeft = 0;
};

struct DialogLayout {
    DialogId id;
    std::string_view title; // UTF-8; the line editor's is followed by the panel name
    int fixedTop = 0;       // the place at a screen exactly 800 pixels wide
    int fixedLeft = 0;
    int width = 0;
    int height = 0;
    std::string_view bitmap; // header bitmap name; "" for none
    const HeaderBand* band = nullptr;
    std::string_view objectName;
};

[[nodiscard]] const DialogLayout& dialogLayout(DialogId id);

// The screen width at which every dialog has a fixed place; at any other
// width a dialog starts at 0, 0 and is centred on the screen.
inline constexpr int kFixedPlaceWidth = 800;

// The rectangle of a dialog on a screen `screenWidth` pixels wide.
[[nodiscard]] DialogRect dialogRect(DialogId id, int screenWidth);

// The line-entry dialog's rectangle, derived from its line editor's:
// 25 down, 55 in from either side, 25 up from the bottom.
[[nodiscard]] DialogRect lineEntryRect(const DialogRect& editor);

// True when a dialog of this rectangle opens at its own corner (CI, LI)
// rather than centred on the screen.
[[nodiscard]] bool opensAtFixedPlace(int screenWidth);

// The frame a dialog routine fills: the rectangle set first, before the
// dialog's own preparation, then the kit dialog made with the shared
// properties and run modally.
struct DialogFrame {
    DialogRect rect;
    std::string title;             // UTF-8
    kit::TDialog* owner = nullptr; // null: the main window OWND
    const HeaderBand* band = nullptr;
    std::string_view bitmap;
    bool closeTablesAtEnd = true; // false only for the line-entry dialog
    std::string objectName = "dialog";
};

// The header band's labels and picture, named "band_blank_1" ..
// "band_blank_4", "band_text" and "bitmap_<name>".
void createHeaderBand(kit::TDialog& dialog, const HeaderBand& band, std::string_view bitmap);

// The frame of one of the program's dialogs at the current screen width
// PVIDEO; the line editor's title gets `panelName` appended.
[[nodiscard]] DialogFrame dialogFrame(DialogId id, const std::string& panelName = {});

// The line-entry dialog's frame, owned by its line editor.
[[nodiscard]] DialogFrame lineEntryFrame(const DialogRect& editorRect, std::string title,
                                         kit::TDialog* editor);

// Makes the kit dialog of a frame (modal, the rectangle in pixels, the title,
// owner, font FNORMAL, context help off, the header band if the frame has
// one), lets `build` create the dialog's own controls, shows it modally and
// waits until it ends; then closes every open table unless the frame says
// otherwise. The dialog is destroyed before this returns.
void runDialog(const DialogFrame& frame, const std::function<void(kit::TDialog&)>& build);

} // namespace ui
