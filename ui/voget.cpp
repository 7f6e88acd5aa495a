#include "ui/voget.h"

namespace ui {

VoTget::VoTget(const BmpGetOptions& options) : TBmpGet(options)
{}

VoTget* VoTget::New(const BmpGetOptions& options)
{
    return new VoTget(options);
}

long VoTget::GotFocus()
{
    // The colours change before the base shows the value, so that it shows
    // in them at once.
    if (nClrForeFocus && nClrBackFocus) {
        nOldClrFore = nClrText();
        nOldClrBack = nClrPane();
        SetColor(*nClrForeFocus, *nClrBackFocus);
    }
    return TBmpGet::GotFocus();
}

long VoTget::LostFocus(QWidget* hWndGetFocus)
{
    if (nClrForeFocus && nClrBackFocus && nOldClrFore && nOldClrBack)
        SetColor(*nOldClrFore, *nOldClrBack);
    return TBmpGet::LostFocus(hWndGetFocus);
}

} // namespace ui
