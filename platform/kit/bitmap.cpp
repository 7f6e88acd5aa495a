/*
 * Turns a bitmap name into a resource path, loads the picture and paints it at its own size in a
 * fixed place.
 */
#include "platform/kit/bitmap.h"

#include <QFile>
#include <QPainter>

namespace kit {

QString TBitmap::resourcePath(const std::string& name)
{
    return QStringLiteral(":/lumora/bitmaps/%1.png").arg(QString::fromUtf8(name.c_str()).toLower());
}

QPixmap TBitmap::load(const std::string& name)
{
    const QString path = resourcePath(name);
    // An unknown name ends here with a null pixmap, which the constructor turns into a 0 x 0
    // widget.
    if (!QFile::exists(path))
        return {};
    return QPixmap(path);
}

TBitmap::TBitmap(QWidget* parent, int topPixels, int leftPixels, const std::string& name)
    : QWidget(parent), m_name(name), m_pixmap(load(name))
{
    setObjectName(QStringLiteral("bitmap_%1").arg(QString::fromUtf8(name.c_str()).toLower()));
    // Mouse events reach the picture itself instead of passing through to the parent.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGeometry(leftPixels, topPixels, m_pixmap.width(), m_pixmap.height());
    show();
}

QSize TBitmap::sizeHint() const
{
    return m_pixmap.size();
}

void TBitmap::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

} // namespace kit
