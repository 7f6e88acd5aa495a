#pragma once

#include "platform/kit/color.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;

// The status bar along the bottom of a TWindow: its own text on the left,
// items at the right end. Items stand left to right in the order they were
// made, the last one at the right end. The bar belongs to its window, the
// items to the bar. Widths are pixels; texts UTF-8.
//
// While the pointer is over a control that has a message (setControlMessage;
// TBtnBmp does it for its own message), the message replaces the bar's text;
// the text comes back when the pointer leaves.
namespace kit {

class TWindow;

struct MsgItemOptions {
    int width = 0;
    std::string text;
    std::optional<COLORREF> textColor;       // default: the bar's
    std::optional<COLORREF> backgroundColor; // default: the bar's
    std::function<void()> action;            // on a left click; runs through runAction
    std::string objectName;
};
class TMsgItem : public QLabel {
    Q_OBJECT
public:
    TMsgItem(const MsgItemOptions& options, QWidget* parent);
    void setItemText(const std::string& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_action;
};

// "Num", "Caps" and "Ins": as wide as the text plus 12 pixels, the text in
// the button-shadow colour while the key's toggle is off. Num and Caps follow
// the X server's keyboard lock state; Ins is the kit's insert mode. A click
// toggles the key.
class TKeyIndicator : public QLabel {
    Q_OBJECT
public:
    enum class Key { Num, Caps, Ins };
    TKeyIndicator(Key key, QWidget* parent);

    [[nodiscard]] Key key() const { return m_key; }
    [[nodiscard]] bool isOn() const { return m_on; }
    void refresh();

    static constexpr int kExtraWidth = 12;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showState(bool on);

    Key m_key;
    bool m_on = false;
};

class TMsgBar : public QFrame {
    Q_OBJECT
public:
    // Black text on the button face colour unless colours are given.
    TMsgBar(TWindow* window, const std::string& text, bool inset = true,
            std::optional<COLORREF> textColor = {}, std::optional<COLORREF> backgroundColor = {});

    // The bar's own text, and what it shows right now.
    void setText(const std::string& text);
    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] QString shownText() const;

    // Shows a control's message in place of the text, or the text again.
    void showMessage(const std::string& message);
    void restoreText();

    // Adds Num, Caps and Ins at the right end.
    void addKeyboard();
    TMsgItem* addItem(const MsgItemOptions& options);

    [[nodiscard]] TKeyIndicator* indicator(TKeyIndicator::Key key) const;
    [[nodiscard]] const std::vector<TMsgItem*>& items() const { return m_items; }

private:
    std::string m_text;
    QLabel* m_label = nullptr;
    QHBoxLayout* m_layout = nullptr;
    std::vector<TMsgItem*> m_items;
    std::vector<TKeyIndicator*> m_indicators;
    QTimer m_keyboardPoll;
};

// Gives a control a message for its window's status bar while the pointer
// is over it. An empty message takes it away.
void setControlMessage(QWidget* control, const std::string& message);

// The X server's keyboard lock state, and setting it. False/nothing without an
// X server.
[[nodiscard]] bool keyLockOn(TKeyIndicator::Key key);
void setKeyLock(TKeyIndicator::Key key, bool on);

} // namespace kit
