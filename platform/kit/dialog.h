#pragma once

#include <QDialog>
#include <QRect>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kit {

class TControl;
class TFont;

enum class DialogStyle {
    Standard, // caption with system menu and close box; no minimise, maximise or help; fixed size
    None,     // window style 0: no caption, no frame controls (progress dialogs)
};

enum class Placement {
    AtCorner, // the frame's top-left corner at the rectangle's left, top; never moved
    Centred,  // centred on the whole screen (not on the owner)
};

// A modal dialog of the kit.
//
// Its rectangle (top, left, bottom, right) is in screen pixels: the client
// area is right - left wide and bottom - top high (the window manager adds
// its frame outside). Every control inside is placed in control units of 2
// pixels from the client area's top-left corner (control.h). Colours are the
// system's button text on button face; the dialog's font is every control's
// unless the control sets its own. Controls are created with `new` and owned
// by the dialog; the TFont must outlive the dialog.
//
// activate() shows it modally: the caller waits until it ends, and no other
// window (the owner included) takes input meanwhile. It ends by the close
// box (or Alt+F4), by Esc while the focused control's escEndsDialog() is true (push
// buttons, check boxes; not an editable entry field), or by end(). A dialog
// whose setValid() condition says false refuses every end.
//
// The dialog moves the focus between its controls and applies their rules:
// - leaving a control (Tab, Shift+Tab, goNextCtrl()/goPrevCtrl(), a mouse
//   press on another control) first calls its writeBack(), then its
//   validation; false keeps the focus, and the mouse press that asked for the
//   change is swallowed, so a push button clicked then does not act;
// - a mouse press on a cancel-type control skips the validation unless the
//   last key pressed in the control being left was Tab, Enter, Up or Down;
//   the last key is forgotten whenever a control gains the focus;
// - a validation may call giveFocus() on a control (its own included): when
//   it accepts, that control gets the focus instead of the one asked for
//   (and a mouse press that asked is swallowed);
// - after every focus change, and when it opens, the dialog applies every
//   enable condition (applyWhens());
// - Tab order is creation order among visible, enabled tab-stop controls;
//   when the dialog opens the first of them has the focus.
// A focus change that code makes with TControl::giveFocus() outside a
// validation runs no validation, but the control left still writes back.
class TDialog : public QDialog {
    Q_OBJECT
public:
    TDialog(int top, int left, int bottom, int right, const std::string& title, QWidget* owner,
            const TFont* font, DialogStyle style = DialogStyle::Standard,
            std::string_view objectName = "dialog");
    ~TDialog() override;

    // Shows the dialog modally and returns when it has ended.
    void activate(Placement placement = Placement::AtCorner);
    // Ends the dialog (unless its condition refuses). Safe before activate().
    void end();

    // The condition under which the dialog may end; without one it always may.
    void setValid(std::function<bool()> mayEnd) { m_mayEnd = std::move(mayEnd); }
    // Runs once, after the dialog has painted itself for the first time.
    void setInit(std::function<void()> action) { m_init = std::move(action); }

    // Every control with its update flag shows its bound value again; then
    // the dialog is repainted at once (also when no event loop runs).
    void updateControls();
    // Enables or disables every control that has an enable condition.
    void applyWhens();

    // Moves the focus to the next / previous control in Tab order, after the
    // current control's write-back and validation. False when the validation
    // refused.
    bool goNextCtrl();
    bool goPrevCtrl();

    // The last key (Qt::Key) pressed in the control that has the focus since
    // it gained it; 0 when none. An entry field that moves on by itself after
    // filling may set it.
    [[nodiscard]] int lastKey() const { return m_lastKey; }
    void setLastKey(int key) { m_lastKey = key; }

    [[nodiscard]] TControl* focusedControl() const { return m_current; }
    [[nodiscard]] const std::vector<TControl*>& controls() const { return m_controls; }
    [[nodiscard]] const TFont* dialogFont() const { return m_font; }

    // The rectangle as given, in screen pixels.
    [[nodiscard]] QRect rectangle() const { return m_rect; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    // Every way of ending (close box, Esc, end(), accept/reject) comes here.
    void done(int result) override;

private:
    friend class TControl;
    void addControl(TControl* control);
    void removeControl(TControl* control);
    void requestFocus(TControl* control);
    TControl* controlOf(QWidget* widget) const;
    TControl* nextInTabOrder(TControl* from, bool forward) const;
    TControl* leaveCurrent(TControl* target, bool byMouse);
    void focusTo(TControl* control, Qt::FocusReason reason);
    bool moveFocus(bool forward);
    void focusGained(TControl* control);
    void onFocusChanged(QWidget* old, QWidget* now);
    void runInit();

    QRect m_rect;
    const TFont* m_font = nullptr;
    std::vector<TControl*> m_controls;
    TControl* m_current = nullptr;
    TControl* m_leftByRule = nullptr; // the control whose leaving already wrote back
    TControl* m_redirect = nullptr;   // focus asked for during a validation
    bool m_validating = false;
    bool m_applyingWhens = false;
    bool m_shownOnce = false;
    bool m_initDone = false;
    int m_lastKey = 0;
    QObject* m_swallowRelease = nullptr;
    std::function<bool()> m_mayEnd;
    std::function<void()> m_init;
};

} // namespace kit
