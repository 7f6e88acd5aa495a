#pragma once

#include <QColor>

#include <cstdint>

// Colours as the screens give them: Windows colour values, red + green * 256
// + blue * 65536, and the system colours by their Windows index. The system
// colours come from the application palette, so they follow the desktop's
// style the way the Windows ones follow the display settings:
//   COLOR_WINDOW        -> QPalette::Base
//   COLOR_WINDOWTEXT    -> QPalette::Text
//   COLOR_HIGHLIGHT     -> QPalette::Highlight
//   COLOR_HIGHLIGHTTEXT -> QPalette::HighlightedText
//   COLOR_BTNFACE       -> QPalette::Button
//   COLOR_BTNSHADOW     -> QPalette::Mid  (greyed indicator text, 3-D shadow)
//   COLOR_BTNTEXT       -> QPalette::ButtonText
// Any other index gives QPalette::Window.
namespace kit {

using COLORREF = std::uint32_t;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;

inline constexpr COLORREF kBlack = 0;
inline constexpr COLORREF kWhite = 16777215;
inline constexpr COLORREF kNavy = 8388608;
inline constexpr COLORREF kMaroon = 128;

[[nodiscard]] constexpr COLORREF RGB(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
}

// The low three bytes are red, green, blue; the top byte is ignored.
[[nodiscard]] QColor toQColor(COLORREF value);
[[nodiscard]] COLORREF toColorRef(const QColor& color);

// The system colour of a Windows index, see the table above.
[[nodiscard]] QColor sysColor(int index);
[[nodiscard]] COLORREF GetSysColor(int index);

} // namespace kit
