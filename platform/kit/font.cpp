#include "platform/kit/font.h"

#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

static void initKitResources()
{
    // The kit is a static library: its resources are linked in only when
    // something names them.
    Q_INIT_RESOURCE(kit);
}

namespace kit {
namespace {

// The face the aliases put first for "MS Sans Serif"; while it comes first,
// the aliases are in force.
constexpr const char* kAliasProbeFace = "MS Sans Serif";
constexpr const char* kAliasProbeSubstitute = "Liberation Sans";

bool aliasesInForce(FcConfig* config)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kAliasProbeFace));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcChar8* first = nullptr;
    const bool inForce =
        FcPatternGetString(pattern, FC_FAMILY, 0, &first) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(first), kAliasProbeSubstitute) == 0;
    FcPatternDestroy(pattern);
    return inForce;
}

} // namespace

void installFontAliases()
{
    initKitResources();
    if (FcInit() == FcFalse)
        return;
    // Qt's font database lets go of fontconfig's configuration when the
    // application object ends, and the next one reads a fresh configuration
    // without the aliases: so the test is on the configuration in force, not
    // on whether the aliases were ever loaded.
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr || aliasesInForce(config))
        return;
    QFile file(QStringLiteral(":/lumora/kit/fonts/lumora-fonts.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    (void)FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.constData()),
                                         FcTrue);
}

namespace {

// One size of a Windows bitmap face at 96 DPI, as the font mapper reports it:
// the cell (ascent plus descent), the internal leading (cell minus the em)
// and the average character width (for a bitmap face, the width of "x").
struct RasterSize {
    int cell;
    int internalLeading;
    int averageWidth;
};

// The Windows faces the program asks for that are bitmaps, and their sizes.
// The font mapper draws such a face only at one of its sizes: the largest
// whose cell fits the height asked for, the smallest when none does. Any
// other face is an outline face, scaled to the height asked for.
struct RasterFace {
    std::string_view face;
    std::span<const RasterSize> sizes;
};

constexpr RasterSize kMsSansSerif[] = {
    {13, 2, 5}, {16, 3, 7}, {20, 4, 8}, {24, 5, 9}, {29, 6, 12}, {37, 8, 16},
};

constexpr RasterFace kRasterFaces[] = {
    {"MS Sans Serif", kMsSansSerif},
};

const RasterFace* rasterFace(std::string_view face)
{
    for (const RasterFace& f : kRasterFaces) {
        if (f.face.size() == face.size() &&
            std::equal(f.face.begin(), f.face.end(), face.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return &f;
    }
    return nullptr;
}

// A positive height is the cell, a negative one the em (cell minus internal
// leading).
const RasterSize& rasterSize(const RasterFace& face, int height)
{
    const RasterSize* chosen = &face.sizes.front();
    for (const RasterSize& size : face.sizes) {
        const int measure = height > 0 ? size.cell : size.cell - size.internalLeading;
        if (measure <= std::abs(height))
            chosen = &size;
    }
    return *chosen;
}

// Qt sizes a font by its em. The largest pixel size, from `start` down,
// whose cell fits `cell`.
int pixelSizeForCell(QFont font, int start, int cell)
{
    int size = start;
    while (size > 1) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cell)
            break;
        --size;
    }
    return size;
}

int stretchFor(double wanted, double natural)
{
    if (natural <= 0 || wanted <= 0)
        return QFont::AnyStretch;
    return std::clamp(int(std::lround(wanted * 100.0 / natural)), 1, 4000);
}

} // namespace

TFont::TFont(std::string face, int width, int height, int weight, bool italic, bool underline,
             bool strikeOut)
    : m_face(std::move(face)), m_width(width), m_height(height), m_weight(weight)
{
    installFontAliases();
    m_font.setFamily(QString::fromUtf8(m_face.c_str()));
    m_font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    // Hinting that moves glyphs sideways also rounds their advances, and the
    // desktop's choice would then change every text's width.
    m_font.setHintingPreference(QFont::PreferVerticalHinting);
    m_font.setItalic(italic);
    m_font.setUnderline(underline);
    m_font.setStrikeOut(strikeOut);
    const int qtWeight = weight <= 0 ? int(QFont::Normal) : std::clamp(weight, 1, 1000);
    m_font.setWeight(QFont::Weight(qtWeight));
    const int asked = height == 0 ? kDefaultHeight : height;

    if (const RasterFace* raster = rasterFace(m_face)) {
        // The substitute takes the room of the bitmap size Windows draws: its
        // em, its cell at most, and the width of its "x".
        const RasterSize& size = rasterSize(*raster, asked);
        m_font.setPixelSize(pixelSizeForCell(m_font, size.cell - size.internalLeading, size.cell));
        // Windows makes a bitmap face bold by drawing each character again
        // one pixel to the right: every character is a pixel wider.
        const int averageWidth = width > 0 ? width : size.averageWidth + (bold() ? 1 : 0);
        m_font.setStretch(
            stretchFor(averageWidth, QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('x'))));
        return;
    }

    const int cell = std::abs(asked);
    m_font.setPixelSize(asked < 0 ? cell : pixelSizeForCell(m_font, cell, cell));
    if (width > 0) {
        // A stated width is the average character width: stretch the face to
        // it, measured to the fraction of a pixel so that a row of characters
        // comes out as wide as on Windows.
        m_font.setStretch(stretchFor(width, QFontMetricsF(m_font).averageCharWidth()));
    }
}

} // namespace kit
