/*
 * Shows a table as a grid without keeping any rows of its own. The table's current record is the
 * selected row, and m_rowPos is the screen line it stands on; the first visible row follows from
 * the two. Keys, mouse, wheel and scroll bar move the table's record, adjust m_rowPos and end in
 * moved(), which updates the scroll bar and asks for a repaint. Painting walks the same table from
 * the first visible row and then puts its record back, so nothing else sees the walk.
 */
#include "platform/kit/browse.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace kit {
namespace {

Qt::Alignment qtAlign(Align align)
{
    switch (align) {
    case Align::Right: return Qt::AlignRight;
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Windows line ends become plain newlines, so that a line break is drawn once.
QString cellText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

// The unfocused selection colours start as copies of the focused ones, so the selected row looks
// the same with and without focus until setSelectedColorsUnfocused() changes them.
TBrowse::TBrowse(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                 int height, std::string alias, dbf::Workspace* workspace)
    : QAbstractScrollArea(dialog), TControl(dialog, this, objectName, row, col, width, height),
      m_alias(std::move(alias)), m_workspace(workspace), m_headerText(GetSysColor(COLOR_BTNTEXT)),
      m_headerBack(GetSysColor(COLOR_BTNFACE)), m_selText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_selBack(GetSysColor(COLOR_HIGHLIGHT)), m_selTextUnfocused(m_selText),
      m_selBackUnfocused(m_selBack), m_empty(GetSysColor(COLOR_WINDOW)),
      m_frame(GetSysColor(COLOR_BTNSHADOW))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setObjectName(QObject::objectName() + QStringLiteral("_scroll"));
    // actionTriggered reports what the operator does with the bar, so each action can be turned
    // into a move of the table.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TBrowse::onScrollAction);
    syncScrollBar();
}

dbf::Table* TBrowse::table() const
{
    // Looked up by alias on every use and never stored, so a table closed in the meantime gives
    // nullptr here instead of a stale pointer. Without a workspace of its own the grid uses the
    // program's.
    dbf::Workspace& ws = m_workspace ? *m_workspace : dbf::workspace();
    return ws.table(m_alias);
}

void TBrowse::addColumn(BrowseColumn column)
{
    m_columns.push_back(std::move(column));
    viewport()->update();
}

void TBrowse::setHeaderHeight(int pixels)
{
    m_headerHeight = std::max(0, pixels);
    refresh();
}

void TBrowse::setRowHeight(int pixels)
{
    // At least 1, because fullRows() and mousePressEvent() divide by it.
    m_rowHeight = std::max(1, pixels);
    refresh();
}

void TBrowse::setCellMargin(int pixels)
{
    m_margin = std::max(0, pixels);
    viewport()->update();
}

void TBrowse::setHeaderColors(COLORREF text, COLORREF background)
{
    m_headerText = text;
    m_headerBack = background;
    viewport()->update();
}

void TBrowse::setRowColors(PlaceColor text, PlaceColor background)
{
    m_rowText = std::move(text);
    m_rowBack = std::move(background);
    viewport()->update();
}

void TBrowse::setSelectedColors(COLORREF text, COLORREF background)
{
    m_selText = text;
    m_selBack = background;
    viewport()->update();
}

void TBrowse::setSelectedColorsUnfocused(COLORREF text, COLORREF background)
{
    m_selTextUnfocused = text;
    m_selBackUnfocused = background;
    viewport()->update();
}

void TBrowse::setEmptyColor(COLORREF color)
{
    m_empty = color;
    viewport()->update();
}

void TBrowse::setFrameColor(COLORREF color)
{
    m_frame = color;
    viewport()->update();
}

// Counts only rows that fit whole: a viewport of 210 with a header of 20 and rows of 30 gives 190
// / 30 = 6, though part of a seventh is painted. Never below 1, which keeps the clamps up to
// fullRows() - 1 valid.
int TBrowse::fullRows() const
{
    return std::max(1, (viewport()->height() - m_headerHeight) / m_rowHeight);
}

QRect TBrowse::lineRect(int line) const
{
    return QRect(0, m_headerHeight + line * m_rowHeight, viewport()->width(), m_rowHeight);
}

void TBrowse::normalise()
{
    // The selected line can be no lower than the rows above the current
    // record allow (the table may have moved or shrunk behind the grid).
    m_rowPos = std::clamp(m_rowPos, 0, fullRows() - 1);
    if (const dbf::Table* t = table()) {
        // With keyNo() 3 and m_rowPos 5 only two rows lie above, so m_rowPos becomes 2. A keyNo()
        // of 0 means no current row and leaves it as it is.
        const std::uint32_t current = t->keyNo();
        if (current > 0)
            m_rowPos = int(std::min<std::uint32_t>(std::uint32_t(m_rowPos), current - 1));
    }
}

int TBrowse::selectedLine() const
{
    const dbf::Table* t = table();
    if (!t || t->keyNo() == 0)
        return -1;
    // The same limit as in normalise(), but worked out without changing m_rowPos.
    return int(std::min<std::uint32_t>(std::uint32_t(m_rowPos), t->keyNo() - 1));
}

// For changes of size or of the table from outside, where m_rowPos may no longer fit. The grid's
// own moves set m_rowPos themselves and call moved() instead.
void TBrowse::refresh()
{
    normalise();
    syncScrollBar();
    viewport()->update();
}

void TBrowse::moved()
{
    syncScrollBar();
    viewport()->update();
}

void TBrowse::goTop()
{
    if (dbf::Table* t = table())
        (void)t->goTop();
    m_rowPos = 0;
    moved();
}

void TBrowse::goBottom()
{
    dbf::Table* t = table();
    if (!t)
        return;
    (void)t->goBottom();
    m_rowPos = int(std::min<std::uint32_t>(std::uint32_t(fullRows() - 1),
                                           t->keyCount() > 0 ? t->keyCount() - 1 : 0));
    moved();
}

void TBrowse::goDown()
{
    moveRows(1);
}

void TBrowse::goUp()
{
    moveRows(-1);
}

void TBrowse::pageDown()
{
    moveRows(fullRows());
}

void TBrowse::pageUp()
{
    moveRows(-fullRows());
}

// Moves by a signed number of rows, stopping at the first or last one. The arrow keys, page keys,
// wheel and scroll bar steps all arrive here.
void TBrowse::moveRows(int rows)
{
    dbf::Table* t = table();
    if (!t)
        return;
    normalise();
    const std::uint32_t current = t->keyNo();
    if (current == 0) { // past the end: going up lands on the last row
        if (rows < 0)
            goBottom();
        return;
    }
    // Rows left in the wanted direction: at row 8 of 10 a page of 6 down has room for 2 and moves
    // 2. The comparison comes first because the subtraction is unsigned.
    const std::uint32_t room =
        rows > 0 ? (current >= t->keyCount() ? 0 : t->keyCount() - current) : current - 1;
    const int delta = int(std::min<std::uint32_t>(std::uint32_t(std::abs(rows)), room));
    if (delta == 0)
        return;
    (void)t->skip(rows > 0 ? delta : -delta);
    // Should the skip still run off the end, the last row is selected, so that the grid does not
    // lose its current row.
    if (t->eof())
        (void)t->goBottom();
    // A whole page scrolls the grid under a row that keeps its place on the
    // screen; a shorter move takes the row along.
    const int page = fullRows();
    if (delta < page)
        m_rowPos = std::clamp(m_rowPos + (rows > 0 ? delta : -delta), 0, page - 1);
    moved();
}

// Selects the row shown on a screen line, counted from 0 below the header.
void TBrowse::selectLine(int line)
{
    dbf::Table* t = table();
    if (!t || line < 0)
        return;
    normalise();
    const std::uint32_t count = t->keyCount();
    const std::uint32_t current = t->keyNo();
    const std::uint32_t first =
        current == 0 ? 1 : current - std::min<std::uint32_t>(std::uint32_t(m_rowPos), current - 1);
    const std::uint32_t target = first + std::uint32_t(line);
    // A click below the last row changes nothing.
    if (target > count)
        return;
    if (current == 0) {
        (void)t->goTop();
        (void)t->skip(long(target) - 1);
    } else {
        (void)t->skip(long(target) - long(current));
    }
    // A click on the partly visible line below the last whole one puts the row on the last whole
    // line, so the grid scrolls by one and shows it in full.
    m_rowPos = std::min(line, fullRows() - 1);
    moved();
}

void TBrowse::syncScrollBar()
{
    // Setting the range and value makes the bar send signals; a call that comes back here because
    // of them returns at once.
    if (m_syncing)
        return;
    m_syncing = true;
    QScrollBar* bar = verticalScrollBar();
    const dbf::Table* t = table();
    const int count = t ? int(t->keyCount()) : 0;
    const int current = t ? int(t->keyNo()) : 0;
    // The bar counts places from 1 like keyNo(). An empty table gives the range 1 to 1.
    bar->setRange(1, std::max(1, count));
    bar->setPageStep(fullRows());
    bar->setSingleStep(1);
    // Past the end, the slider stands at the bottom.
    const int value = current == 0 ? std::max(1, count) : current;
    bar->setValue(value);
    // Qt takes over the slider position as the value once an action handler returns. Setting it
    // here makes the bar stop at the row really reached, not where Qt's own step would have put
    // it.
    bar->setSliderPosition(value);
    m_syncing = false;
}

void TBrowse::onScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: goDown(); break;
    case QAbstractSlider::SliderSingleStepSub: goUp(); break;
    case QAbstractSlider::SliderPageStepAdd: pageDown(); break;
    case QAbstractSlider::SliderPageStepSub: pageUp(); break;
    case QAbstractSlider::SliderToMinimum: goTop(); break;
    case QAbstractSlider::SliderToMaximum: goBottom(); break;
    case QAbstractSlider::SliderMove:
        // While the slider is dragged its position is the wanted place. goTop() is place 1, hence
        // the skip of place - 1.
        if (dbf::Table* t = table(); t && t->keyCount() > 0) {
            const int place =
                std::clamp(verticalScrollBar()->sliderPosition(), 1, int(t->keyCount()));
            (void)t->goTop();
            (void)t->skip(place - 1);
            m_rowPos = std::min(m_rowPos, place - 1);
            moved();
        }
        break;
    default: break;
    }
}

void TBrowse::scrollContentsBy(int, int)
{
    // The rows follow the table's record, not a scrolled picture.
    viewport()->update();
}

int TBrowse::columnWidth(std::size_t index, int x) const
{
    const int width = std::max(0, m_columns[index].width);
    // The last column stretches to the right edge: starting at 380 in a viewport of 500, a width
    // of 80 becomes 120. Starting at 450 it stays 80 and is cut off.
    if (index + 1 == m_columns.size())
        return std::max(width, viewport()->width() - x);
    return width;
}

void TBrowse::paintCell(QPainter& painter, const QRect& cell, const QString& text, Align align,
                        const QColor& textColor, const QColor& background)
{
    painter.fillRect(cell, background);
    painter.setPen(toQColor(m_frame));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    // Each cell draws its right and bottom lines; only cells at the viewport's edge add left and
    // top ones, so neighbours do not double them.
    if (cell.left() == 0)
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    if (cell.top() == 0)
        painter.drawLine(cell.topLeft(), cell.topRight());
    if (text.isEmpty())
        return;
    // Besides the margin, one pixel at the right and bottom is left for the frame lines.
    const QRect inner = cell.adjusted(m_margin, 0, -m_margin - 1, -1);
    // The clip below must not outlast this cell, or the next one could not be drawn.
    painter.save();
    painter.setClipRect(cell.adjusted(0, 0, -1, -1));
    painter.setPen(textColor);
    painter.drawText(inner, int(qtAlign(align) | Qt::AlignVCenter), text);
    painter.restore();
}

void TBrowse::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = viewport()->rect();

    int x = 0;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int w = columnWidth(i, x);
        paintCell(painter, QRect(x, 0, w, m_headerHeight), cellText(m_columns[i].header),
                  Align::Left, toQColor(m_headerText), toQColor(m_headerBack));
        x += w;
    }

    int y = m_headerHeight;
    dbf::Table* t = table();
    // With no rows or no columns the table is not touched, and everything below the header gets
    // the empty colour.
    if (t && t->keyCount() > 0 && !m_columns.empty()) {
        // The walk below moves the table's real record pointer, so its place is noted first.
        const std::uint32_t saved = t->recNo();
        const bool wasPastEnd = t->eof();
        const std::uint32_t current = t->keyNo();
        std::uint32_t firstPlace = 1;
        int selected = -1;
        if (current == 0) {
            (void)t->goTop();
        } else {
            const std::uint32_t back =
                std::min<std::uint32_t>(std::uint32_t(m_rowPos), current - 1);
            if (back > 0)
                (void)t->skip(-long(back));
            firstPlace = current - back;
            selected = int(back);
        }
        const bool focused = QWidget::hasFocus();
        // Runs until the area is full, so a last row that fits only in part is painted too.
        for (int line = 0; y < area.height() && !t->eof(); ++line) {
            const std::uint32_t place = firstPlace + std::uint32_t(line);
            QColor fg;
            QColor bg;
            if (line == selected) {
                fg = toQColor(focused ? m_selText : m_selTextUnfocused);
                bg = toQColor(focused ? m_selBack : m_selBackUnfocused);
            } else {
                // The colour functions get the row's place in the table, not its screen line, so a
                // striped pattern moves along with the rows when the grid scrolls.
                fg = m_rowText ? toQColor(m_rowText(place)) : sysColor(COLOR_WINDOWTEXT);
                bg = m_rowBack ? toQColor(m_rowBack(place)) : sysColor(COLOR_WINDOW);
            }
            x = 0;
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                const int w = columnWidth(i, x);
                QString text;
                // The content function gets the table standing on the row to draw. It must leave
                // it there, as the next row is reached by a skip from that record.
                if (m_columns[i].content) {
                    // Painting must not stop for a failing content function;
                    // the cell then stays empty.
                    try {
                        text = cellText(m_columns[i].content(*t));
                    } catch (...) {
                        text.clear();
                    }
                }
                paintCell(painter, QRect(x, y, w, m_rowHeight), text, m_columns[i].align, fg, bg);
                x += w;
            }
            y += m_rowHeight;
            (void)t->skip(1);
        }
        // Past the end there is no record to return to; one skip beyond the last row brings that
        // state back.
        if (wasPastEnd) {
            (void)t->goBottom();
            (void)t->skip(1);
        } else {
            (void)t->goTo(saved);
        }
    }
    if (y < area.height())
        painter.fillRect(QRect(0, y, area.width(), area.height() - y), toQColor(m_empty));
}

void TBrowse::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: goUp(); break;
    case Qt::Key_Down: goDown(); break;
    case Qt::Key_PageUp: pageUp(); break;
    case Qt::Key_PageDown: pageDown(); break;
    case Qt::Key_Home: goTop(); break;
    case Qt::Key_End: goBottom(); break;
    // Keys the grid has no use for are left unaccepted, so Qt offers them to the parent.
    default: event->ignore(); return;
    }
    event->accept();
}

void TBrowse::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = int(event->position().y());
    // The header selects nothing.
    if (y < m_headerHeight)
        return;
    selectLine((y - m_headerHeight) / m_rowHeight);
}

void TBrowse::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No double-click action: the second press selects like the first.
    mousePressEvent(event);
}

void TBrowse::wheelEvent(QWheelEvent* event)
{
    // Accepted even when no row moves, so that the parent does not scroll at the table's end.
    event->accept();
    // Qt reports 120 for one notch of a usual wheel; 240 moves two rows, upwards because it is
    // positive.
    const int steps = event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            goUp();
        else
            goDown();
    }
}

void TBrowse::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new height changes fullRows(), and with it the lowest line allowed and the bar's page
    // step.
    refresh();
}

void TBrowse::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The selected row's colours depend on the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void TBrowse::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace kit
