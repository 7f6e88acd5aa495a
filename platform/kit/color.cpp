/*
 * Turns 32-bit colour values into QColor and back, and answers a system colour index from the
 * application palette, read afresh at each call.
 */
#include "platform/kit/color.h"

#include <QGuiApplication>
#include <QPalette>

namespace kit {

QColor toQColor(COLORREF value)
{
    // Red sits in the low byte: kNavy, 0x800000, gives (0, 0, 128). kNoColor would come out as
    // plain white, so callers test for it first.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

COLORREF toColorRef(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

QColor sysColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    // Each case reads the Active group, so the answer does not depend on which window is active.
    switch (index) {
    case COLOR_WINDOW: return palette.color(QPalette::Active, QPalette::Base);
    case COLOR_WINDOWTEXT: return palette.color(QPalette::Active, QPalette::Text);
    case COLOR_HIGHLIGHT: return palette.color(QPalette::Active, QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_BTNFACE: return palette.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNSHADOW: return palette.color(QPalette::Active, QPalette::Mid);
    case COLOR_BTNTEXT: return palette.color(QPalette::Active, QPalette::ButtonText);
    default: return palette.color(QPalette::Active, QPalette::Window);
    }
}

COLORREF GetSysColor(int index)
{
    return toColorRef(sysColor(index));
}

} // namespace kit
