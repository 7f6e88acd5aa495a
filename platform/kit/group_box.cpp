#include "platform/kit/group_box.h"

#include "platform/kit/dialog.h"

#include <QPainter>
#include <QRegion>
#include <QStyle>

namespace kit {
namespace {

// The caption starts this far right of the frame's left line.
constexpr int kCaptionIndent = 8;

} // namespace

TGroupBox::TGroupBox(TDialog* dialog, std::string_view objectName, int top, int left, int bottom,
                     int right, const std::string& caption)
    : QGroupBox(QString::fromStdString(caption), dialog),
      TControl(dialog, this, objectName, top, left, right - left, bottom - top)
{}

int TGroupBox::frameTop() const
{
    // A box without a caption keeps its line where a caption would cut it,
    // so that boxes side by side line up.
    return fontMetrics().height() / 2;
}

QRect TGroupBox::captionRect() const
{
    if (title().isEmpty())
        return {};
    const int width = fontMetrics().horizontalAdvance(title());
    return QRect(kCaptionIndent, 0, qMin(width, qMax(0, this->width() - 2 * kCaptionIndent)),
                 fontMetrics().height());
}

void TGroupBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    const int top = frameTop();

    // The etched line: a shadow line with a light one just below and right
    // of it, both left out where the caption stands.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    const QRect frame(0, top, width() - 1, height() - top - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.restore();

    if (!caption.isEmpty()) {
        style()->drawItemText(&painter, caption,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
}

} // namespace kit
