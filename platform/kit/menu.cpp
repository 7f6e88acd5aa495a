#include "platform/kit/menu.h"

#include "platform/kit/runtime_error.h"

#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace kit {
namespace {

// Fusion gives a separator two pixels and draws its line on the middle one;
// at either end of a drop-down that line falls on the popup's frame and
// cannot be seen. A Windows menu separator stands in a band of its own.
class SeparatedMenuStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item != nullptr &&
            item->menuItemType == QStyleOptionMenuItem::Separator)
            result.setHeight(std::max(result.height(), kSeparatorHeight));
        return result;
    }

private:
    static constexpr int kSeparatorHeight = 9;
};

} // namespace

QString menuText(const std::string& caption)
{
    QString text = QString::fromUtf8(caption.c_str());
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

TMenuPopup::TMenuPopup(const std::string& caption, QWidget* parent) : QMenu(parent)
{
    setTitle(menuText(caption));
    // The drop-downs open and close with a separator line; Qt would drop a
    // separator at either end.
    setSeparatorsCollapsible(false);
    auto* style = new SeparatedMenuStyle;
    style->setParent(this);
    setStyle(style);
}

QAction* TMenuPopup::addItem(const std::string& caption, std::function<void()> action,
                             const std::string& objectName)
{
    // Counted even when a name is given, so after one named item the next default name ends in
    // _item_2.
    ++m_items;
    QAction* item = addAction(menuText(caption));
    item->setObjectName(objectName.empty()
                            ? this->objectName() + QStringLiteral("_item_%1").arg(m_items)
                            : QString::fromUtf8(objectName.c_str()));
    // The connection holds its own action, and ends when the popup is destroyed.
    connect(item, &QAction::triggered, this, [action = std::move(action)] { runAction(action); });
    return item;
}

QAction* TMenuPopup::addSeparatorLine()
{
    return addSeparator();
}

TMenu::TMenu(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("menu_bar"));
    // The bar stays in the window on every desktop, never in a global menu.
    setNativeMenuBar(false);
}

TMenuPopup* TMenu::addPopup(const std::string& caption, const std::string& objectName)
{
    ++m_popups;
    auto* popup = new TMenuPopup(caption, this);
    popup->setObjectName(objectName.empty() ? QStringLiteral("menu_%1").arg(m_popups)
                                            : QString::fromUtf8(objectName.c_str()));
    QAction* entry = addMenu(popup);
    // The first drop-down, if unnamed, gives menu_1_title here.
    entry->setObjectName(popup->objectName() + QStringLiteral("_title"));
    return popup;
}

} // namespace kit
