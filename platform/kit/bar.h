#pragma once

#include <QFrame>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

// The button bar, docked along the top of a TWindow's client area, and its
// flat bitmap buttons. Sizes are pixels. The bar belongs to the window, the
// buttons to the bar; fonts must outlive the buttons.
namespace kit {

class TFont;
class TWindow;

struct ButtonOptions {
    std::string caption;
    const TFont* font = nullptr;
    std::string bitmap;  // resource name, any case; empty for none
    std::string message; // shown in the status bar while the pointer is over it
    std::string tooltip; // shown after the pointer rests on it
    std::function<void()> action;
    bool group = false; // starts a new group: a gap stands before it
    std::string objectName;
};
// A flat button: its border shows only while the pointer is over it (or it is
// pressed). Caption under the bitmap when it has both. The action runs
// through kit::runAction.
class TBtnBmp : public QToolButton {
    Q_OBJECT
public:
    TBtnBmp(const ButtonOptions& options, QSize size, QWidget* parent);

    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] bool startsGroup() const { return m_group; }

private:
    std::string m_message;
    bool m_group = false;
};

class TBar : public QFrame {
    Q_OBJECT
public:
    // A 3-D bar (raised, on the button face colour) or a flat one.
    TBar(TWindow* window, int buttonWidth, int buttonHeight, bool threeD = true);

    TBtnBmp* addButton(const ButtonOptions& options);

    [[nodiscard]] QSize buttonSize() const { return m_buttonSize; }
    [[nodiscard]] const std::vector<TBtnBmp*>& buttons() const { return m_buttons; }

    static constexpr int kMargin = 2;   // around the buttons
    static constexpr int kGroupGap = 8; // before a button that starts a group

    [[nodiscard]] QSize sizeHint() const override;

private:
    QSize m_buttonSize;
    int m_nextLeft = kMargin;
    std::vector<TBtnBmp*> m_buttons;
};

} // namespace kit
