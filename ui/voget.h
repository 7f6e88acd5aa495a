#pragma once

#include "ui/xbmpget.h"

#include <optional>

// Every single-line entry field of the system's screens. It shows black text
// on a light background (red 243, green 250, blue 200) while it has the
// keyboard focus and its own colours again when it loses it: the colours it
// had when it last gained the focus. Setting either focus colour to none
// leaves the field's own colours alone. Created like a TBmpGet.
namespace ui {

class VoTget : public TBmpGet {
    Q_OBJECT
public:
    explicit VoTget(const BmpGetOptions& options);
    // The field is owned by its dialog (options.oWnd).
    static VoTget* New(const BmpGetOptions& options);

    long GotFocus() override;
    long LostFocus(QWidget* hWndGetFocus) override;

    // Colour values (red + green * 256 + blue * 65536); none is std::nullopt,
    // 0 is black.
    std::optional<kit::COLORREF> nClrForeFocus = kit::kBlack;
    std::optional<kit::COLORREF> nClrBackFocus = kit::COLORREF(13171443);
    std::optional<kit::COLORREF> nOldClrFore;
    std::optional<kit::COLORREF> nOldClrBack;
};

} // namespace ui
