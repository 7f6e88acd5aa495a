#pragma once

#include "platform/kit/control.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dbf {
class Table;
class Workspace;
} // namespace dbf

namespace kit {

enum class Align { Left, Right, Centre };

// One column of a grid browse. Measures are screen pixels. The content
// function reads the row's record (the table stands on it while it runs) and
// returns UTF-8 text; "\n" or "\r\n" inside it starts a new line in the cell.
struct BrowseColumn {
    std::string header;
    int width = 0;
    std::function<std::string(const dbf::Table&)> content;
    Align align = Align::Left;
};

// A grid browse over an open work area, found by its alias at every use (a
// closed alias shows an empty grid). It follows the table's current order;
// the selected row is always the table's current record, and moving the
// selection (arrows, Page Up/Down, Home/End, mouse, wheel, scroll bar) moves
// the record. It edits nothing and has no action of its own.
//
// Painting visits the rows on the screen and puts the table back on the
// record it was on. The row's "place" given to the colour functions is its
// place in the table's order (keyNo: 1 for the first row). Every cell, the
// header's included, has a one-pixel frame; the last column reaches the
// right edge; below the last row the empty colour shows. There is a vertical
// scroll bar and no horizontal one. Place and size in control units,
// everything inside in pixels.
class TBrowse : public QAbstractScrollArea, public TControl {
    Q_OBJECT
public:
    using PlaceColor = std::function<COLORREF(std::uint32_t place)>;

    TBrowse(TDialog* dialog, std::string_view objectName, int row, int col, int width, int height,
            std::string alias, dbf::Workspace* workspace = nullptr);

    void addColumn(BrowseColumn column);
    [[nodiscard]] const std::vector<BrowseColumn>& columns() const { return m_columns; }

    void setHeaderHeight(int pixels);
    void setRowHeight(int pixels);
    void setCellMargin(int pixels);
    void setHeaderColors(COLORREF text, COLORREF background);
    void setRowColors(PlaceColor text, PlaceColor background);
    void setSelectedColors(COLORREF text, COLORREF background);
    void setSelectedColorsUnfocused(COLORREF text, COLORREF background);
    void setEmptyColor(COLORREF color);
    void setFrameColor(COLORREF color);

    // Draws the rows again from the table as it stands (the current record
    // stays the selected one).
    void refresh() override;
    // Makes the first row of the order current and selected.
    void goTop();
    void goBottom();
    void goUp();
    void goDown();
    void pageUp();
    void pageDown();

    [[nodiscard]] dbf::Table* table() const;
    // Rows that fit the grid whole (at least 1).
    [[nodiscard]] int fullRows() const;
    // The selected row's line on the screen, from 0; -1 when the table is
    // past its end (no row selected).
    [[nodiscard]] int selectedLine() const;
    // The rectangle of a data line on the screen (viewport coordinates).
    [[nodiscard]] QRect lineRect(int line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void moved();
    void normalise();
    void moveRows(int rows);
    void syncScrollBar();
    void onScrollAction(int action);
    void selectLine(int line);
    void paintCell(QPainter& painter, const QRect& cell, const QString& text, Align align,
                   const QColor& textColor, const QColor& background);
    [[nodiscard]] int columnWidth(std::size_t index, int x) const;

    std::string m_alias;
    dbf::Workspace* m_workspace = nullptr;
    std::vector<BrowseColumn> m_columns;
    int m_headerHeight = 20;
    int m_rowHeight = 18;
    int m_margin = 2;
    int m_rowPos = 0;
    COLORREF m_headerText;
    COLORREF m_headerBack;
    PlaceColor m_rowText;
    PlaceColor m_rowBack;
    COLORREF m_selText;
    COLORREF m_selBack;
    COLORREF m_selTextUnfocused;
    COLORREF m_selBackUnfocused;
    COLORREF m_empty;
    COLORREF m_frame;
    bool m_syncing = false;
};

} // namespace kit
