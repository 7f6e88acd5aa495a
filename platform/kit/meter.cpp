/*
 * Paints a bar and its percentage from m_current and m_total. The setters store a value and ask
 * for a new painting; paintEvent takes both the bar's length and the written number from percent,
 * so the two agree. New values repaint at once, while changes of colour or of the percent switch
 * wait for the event loop.
 */
#include "platform/kit/meter.h"

#include "platform/kit/color.h"
#include "platform/kit/dialog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

TMeter::TMeter(TDialog* dialog, std::string_view objectName, int row, int col, int width,
               int height, double total)
    : QWidget(dialog), TControl(dialog, this, objectName, row, col, width, height), m_total(total),
      m_pane(GetSysColor(COLOR_BTNFACE))
{}

void TMeter::setTotal(double total)
{
    m_total = total;
    repaint();
}

void TMeter::set(double current)
{
    m_current = current;
    repaint();
}

int TMeter::percent() const
{
    // A total of 0 or less reads as 0 percent, so the division below has no zero divisor.
    if (m_total <= 0)
        return 0;
    // Rounds down: 299 of 300 gives 99, not 100. The clamp keeps values outside the range from
    // overrunning the meter.
    const double p = std::floor(m_current * 100.0 / m_total);
    return int(std::clamp(p, 0.0, 100.0));
}

void TMeter::setMeterColors(COLORREF text, COLORREF background)
{
    // kNoColor leaves the colour in use as it is.
    if (text != kNoColor)
        m_text = text;
    if (background != kNoColor)
        m_pane = background;
    update();
}

void TMeter::setBarColors(COLORREF bar, COLORREF barText)
{
    if (bar != kNoColor)
        m_bar = bar;
    if (barText != kNoColor)
        m_barText = barText;
    update();
}

void TMeter::setShowPercent(bool show)
{
    m_showPercent = show;
    update();
}

void TMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    // At 62 percent a meter 150 pixels wide fills 150 * 62 / 100 = 93 pixels.
    const int filled = all.width() * percent() / 100;
    const QRect bar(all.left(), all.top(), filled, all.height());
    const QRect rest(all.left() + filled, all.top(), all.width() - filled, all.height());
    painter.fillRect(rest, toQColor(m_pane));
    painter.fillRect(bar, toQColor(m_bar));
    if (!m_showPercent)
        return;
    const QString text = QString::number(percent()) + QLatin1Char('%');
    // The part of the text over the bar in the bar's text colour, the rest in
    // the meter's.
    painter.setClipRect(bar);
    painter.setPen(toQColor(m_barText));
    painter.drawText(all, Qt::AlignCenter, text);
    painter.setClipRect(rest);
    painter.setPen(toQColor(m_text));
    painter.drawText(all, Qt::AlignCenter, text);
}

} // namespace kit
