/*
 * Keeps a choice-only list and its bound text in step: refresh() carries the binding into the
 * list, while the index signal and writeBack() carry the choice back. The number of rows in the
 * open list is worked out from the font and redone when the font changes.
 */
#include "platform/kit/combo_box.h"

#include "platform/kit/dialog.h"
#include <QAbstractItemView>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace kit {
namespace {

// Some styles (Fusion among them) open a choice-only list as a menu as tall
// as all its items and ignore the number of visible items; a Windows combo
// box opens a list of its own height, scrolled.
class ListedPopupStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TComboBox::TComboBox(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                     int listHeight, const std::vector<std::string>& items,
                     Binding<std::string> value)
    : QComboBox(dialog), TControl(dialog, this, objectName, row, col, width, -1),
      m_value(std::move(value)), m_listHeight(listHeight)
{
    setEditable(false);
    auto* style = new ListedPopupStyle;
    // setStyle() does not take ownership; as a child, the style is deleted with the control.
    style->setParent(this);
    setStyle(style);
    for (const std::string& item : items)
        addItem(QString::fromStdString(item));
    setUpdate(true);
    refresh();
    fitToFont();
    // Connected only after the items are in: the first addItem() selects index 0, and the slot
    // would overwrite the bound value before refresh() had read it.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_value.set(itemText(index).toStdString());
    });
}

std::string TComboBox::currentItem() const
{
    return currentText().toStdString();
}

void TComboBox::refresh()
{
    if (count() == 0)
        return;
    const QString value = QString::fromStdString(m_value.get());
    int index = findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    {
        // Keeps the slot from storing a value that was just read; the fallback to item 0 is stored
        // explicitly below.
        const QSignalBlocker blocker(this);
        setCurrentIndex(index >= 0 ? index : 0);
    }
    if (index < 0)
        m_value.set(itemText(0).toStdString());
}

void TComboBox::writeBack()
{
    if (currentIndex() >= 0)
        m_value.set(currentItem());
}

void TComboBox::wheelEvent(QWheelEvent* event)
{
    if (isFocused())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void TComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToFont();
}

void TComboBox::fitToFont()
{
    fitUnsetMeasures();
    const int itemHeight = std::max(1, fontMetrics().height() + 2);
    // height() must already be fitted, hence fitUnsetMeasures() first. With 100 units, a closed
    // height of 24 and items of 18 pixels, 200 - 24 = 176 leaves room for 9 rows; a negative rest
    // still gives one.
    const int listPixels = unitsToPixels(m_listHeight) - height();
    setMaxVisibleItems(std::max(1, listPixels / itemHeight));
}

} // namespace kit
