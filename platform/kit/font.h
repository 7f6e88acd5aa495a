#pragma once

#include <QFont>

#include <string>

// A font asked for the way a Windows font is: face, width and height in
// pixels (a positive height is the character cell height, ascent plus
// descent; a negative one the em; width 0 lets the mapper take the width from
// the height), weight (0 = the mapper's default, 400 normal, 700 bold). The
// program's Windows faces resolve through fontconfig to installed
// metric-compatible faces (see installFontAliases), sized to take the room
// the Windows face takes: an outline face fills the cell asked for and is
// stretched to a stated average width; a bitmap face ("MS Sans Serif") is
// drawn at the bitmap size Windows would pick, with that size's em, cell and
// character width. Sizes are pixels, so the font is the same on any screen.
// Fonts are made once the application object exists (measuring needs it)
// and outlive every control that uses them; controls keep a pointer, never a
// copy.
namespace kit {

class TFont {
public:
    TFont(std::string face, int width, int height, int weight = 0, bool italic = false,
          bool underline = false, bool strikeOut = false);

    // The size the kit gives a font whose size is not stated: width 0, height 14.
    static constexpr int kDefaultWidth = 0;
    static constexpr int kDefaultHeight = 14;

    [[nodiscard]] const QFont& qfont() const { return m_font; }
    [[nodiscard]] const std::string& face() const { return m_face; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] int weight() const { return m_weight; }
    [[nodiscard]] bool bold() const { return m_weight >= 600; }

private:
    std::string m_face;
    int m_width = 0;
    int m_height = 0;
    int m_weight = 0;
    QFont m_font;
};

// Loads the kit's fontconfig aliases ("MS Sans Serif", "Courier New", "Times
// New Roman" to installed metric-compatible faces) into the current
// fontconfig configuration unless they are in force there already. Safe to
// call any number of times; TApplication and TFont call it. Best called
// before the QApplication exists.
void installFontAliases();

} // namespace kit
