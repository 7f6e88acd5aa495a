#pragma once

#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <string>

// Menus. A TMenu is a menu bar of drop-downs (TMenuPopup); the window that is
// given the bar takes it over. Captions are shown exactly as given, leading
// and trailing blanks included; "&" has no mnemonic meaning. Item actions run
// through kit::runAction. Drop-downs are named "menu_<n>" and their items
// "menu_<n>_item_<m>" (from 1, separators not counted) unless a name is given.
namespace kit {

class TMenuPopup : public QMenu {
    Q_OBJECT
public:
    TMenuPopup(const std::string& caption, QWidget* parent);

    QAction* addItem(const std::string& caption, std::function<void()> action,
                     const std::string& objectName = {});
    QAction* addSeparatorLine();

    [[nodiscard]] int itemCount() const { return m_items; }

private:
    int m_items = 0;
};

class TMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMenu(QWidget* parent = nullptr);

    TMenuPopup* addPopup(const std::string& caption, const std::string& objectName = {});

    [[nodiscard]] int popupCount() const { return m_popups; }

private:
    int m_popups = 0;
};

// The text Qt needs to show caption as given ("&" doubled).
[[nodiscard]] QString menuText(const std::string& caption);

} // namespace kit
