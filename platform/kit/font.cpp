#include "platform/kit/font.h"

#include <QFile>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

#include <cmath>

static void initKitResources()
{
    // The kit is a static library: its resources are linked in only when
    // something names them.
    Q_INIT_RESOURCE(kit);
}

namespace kit {

void installFontAliases()
{
    static const bool installed = [] {
        initKitResources();
        QFile file(QStringLiteral(":/lumora/kit/fonts/lumora-fonts.conf"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        if (FcInit() == FcFalse)
            return false;
        return FcConfigParseAndLoadFromMemory(
                   FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(text.constData()),
                   FcTrue)
               == FcTrue;
    }();
    (void)installed;
}

namespace {

// Windows measures a positive height as the cell (ascent + descent); Qt sizes
// a font by its em. The largest pixel size whose cell fits is the match.
int pixelSizeForCell(QFont font, int cell)
{
    int size = cell;
    while (size > 1) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cell)
            break;
        --size;
    }
    return size;
}

}  // namespace

TFont::TFont(std::string face, int width, int height, int weight, bool italic, bool underline,
             bool strikeOut)
    : m_face(std::move(face)), m_width(width), m_height(height), m_weight(weight)
{
    installFontAliases();
    m_font.setFamily(QString::fromUtf8(m_face.c_str()));
    m_font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    m_font.setItalic(italic);
    m_font.setUnderline(underline);
    m_font.setStrikeOut(strikeOut);
    const int qtWeight = weight <= 0 ? int(QFont::Normal) : std::clamp(weight, 1, 1000);
    m_font.setWeight(QFont::Weight(qtWeight));
    const int cell = height == 0 ? kDefaultHeight : std::abs(height);
    m_font.setPixelSize(height < 0 ? cell : pixelSizeForCell(m_font, cell));
    if (width > 0) {
        // A stated width is the average character width: stretch the face to it.
        const double natural = QFontMetrics(m_font).averageCharWidth();
        if (natural > 0)
            m_font.setStretch(std::clamp(int(std::lround(width * 100.0 / natural)), 1, 4000));
    }
}

}  // namespace kit
