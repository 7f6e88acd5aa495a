// Renders the program's pictures from their SVG sources at build time, so
// that the program loads ready pixels instead of parsing SVG on its way to
// the first paint.
//
//   render_pictures OUT_DIR ICON_SIZES bitmaps/NAME.svg... icons/NAME.svg...
//
// A bitmap becomes OUT_DIR/bitmaps/NAME.png at its natural size; an icon
// becomes OUT_DIR/icons/NAME_<size>.png at each of ICON_SIZES ("16,32").
// The sources are relative to the current folder. Exits 1, naming the file,
// when a source does not render or a picture cannot be written, 2 for
// arguments it cannot use.

#include "platform/kit/font.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& source, QSize size, const QString& target)
{
    QSvgRenderer svg(source);
    if (!svg.isValid())
        return false;
    if (!size.isValid())
        size = svg.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QDir().mkpath(QFileInfo(target).path());
    return image.save(target, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_pictures OUT_DIR ICON_SIZES SVG...\n");
        return 2;
    }
    QList<int> iconSizes;
    for (const QString& text : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','))) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "render_pictures: %s is no list of icon sizes\n", argv[2]);
            return 2;
        }
        iconSizes.append(size);
    }
    // The texts of a picture take the program's fonts, aliases included.
    kit::installFontAliases();
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 3; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(source);
        const QString kind = info.dir().dirName();
        bool ok = true;
        if (kind == QLatin1String("icons")) {
            for (int size : iconSizes) {
                ok = ok &&
                     render(
                         source, QSize(size, size),
                         QStringLiteral("%1/icons/%2_%3.png").arg(out, info.baseName()).arg(size));
            }
        } else {
            ok = render(source, QSize(),
                        QStringLiteral("%1/bitmaps/%2.png").arg(out, info.baseName()));
        }
        if (!ok) {
            std::fprintf(stderr, "render_pictures: %s does not render\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
