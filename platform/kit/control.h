#pragma once

#include "platform/kit/color.h"

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace kit {

class TDialog;
class TFont;

// Colour value that means "not set": keep the inherited colour.
inline constexpr COLORREF kNoColor = 0xFFFFFFFFu;

// Positions and sizes of dialog controls are control units: 1 unit = 2 pixels,
// counted from the top-left corner of the dialog's client area.
inline constexpr int kPixelsPerUnit = 2;
[[nodiscard]] constexpr int unitsToPixels(int units)
{
    return units * kPixelsPerUnit;
}

// A two-way link to the variable a control edits. Made from a variable (the
// variable must outlive the control) or from a getter and a setter.
template <class T>
class Binding {
public:
    Binding() = default;
    Binding(T& variable) // NOLINT: implicit, so callers pass the variable itself
        : m_get([&variable] { return variable; }),
          m_set([&variable](const T& value) { variable = value; })
    {}
    Binding(std::function<T()> get, std::function<void(const T&)> set)
        : m_get(std::move(get)), m_set(std::move(set))
    {}

    [[nodiscard]] explicit operator bool() const { return bool(m_get); }
    [[nodiscard]] T get() const { return m_get ? m_get() : T{}; }
    void set(const T& value) const
    {
        if (m_set)
            m_set(value);
    }

private:
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
};

// TControl is what every control of a TDialog shares. A concrete control is a
// Qt widget that also derives from TControl, the widget first:
//
//   class TPushButton : public QPushButton, public TControl { ... };
//
// and passes itself to the TControl constructor, which makes the widget a
// child of the dialog, places it (control units), names it (objectName) and
// registers it with the dialog in creation order. The dialog (through Qt's
// parent) owns every control; controls are made with `new` and never deleted
// by the screen; a pointer to a control is good while its dialog lives.
//
// The dialog, not Qt, moves the keyboard focus between its controls (see
// dialog.h): the base gives the widget Qt::NoFocus, so that neither a mouse
// press nor Tab moves the focus behind the dialog's back; do not change the
// focus policy. What a control contributes to the dialog's rules:
//
// - writeBack(): store what the control shows into its binding. The dialog
//   calls it whenever the focus leaves the control, before the validation
//   (also when a cancel-type button skips the validation).
// - refresh(): show the bound value again. The dialog's updateControls()
//   calls it for every control whose update flag is on (setUpdate); a
//   control with a binding starts with the flag on.
// - the validation (setValid) runs when the focus leaves; false keeps the
//   focus where it is.
// - the enable condition (setWhen) is applied by the dialog when it opens and
//   after every focus change.
// - acceptsFocus(), isTabStop(): whether the control can have the focus at
//   all (labels, group boxes: no) and whether Tab stops on it.
// - handlesTab(): a control that wants Tab/Shift+Tab for itself (an entry
//   field that runs its change handler first) returns true and moves on with
//   dialog()->goNextCtrl()/goPrevCtrl() itself; otherwise the dialog does it.
// - escEndsDialog(): whether Esc in this control ends the dialog (push
//   buttons, check boxes: yes; an entry field that is not read-only: no).
//
// Texts are UTF-8 unless a control says otherwise (the check box caption is
// code page 850).
class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    [[nodiscard]] QWidget* widget() const { return m_widget; }
    [[nodiscard]] TDialog* dialog() const { return m_dialog; }

    // Place and size in control units.
    void setPlace(int row, int col, int width, int height);
    [[nodiscard]] int row() const { return m_row; }
    [[nodiscard]] int col() const { return m_col; }

    // The kit's names below differ from QWidget's where both would clash in
    // a concrete control (hide, show, setEnabled, setToolTip are QWidget's).
    void useFont(const TFont& font);
    // The same; call it qualified (TControl::setFont) from a control class.
    void setFont(const TFont& font) { useFont(font); }
    // Text and background colour (Windows colour values); kNoColor keeps the
    // colour the control takes from the dialog.
    void setColors(COLORREF text, COLORREF background);
    void setTextColor(COLORREF text);
    [[nodiscard]] COLORREF textColor() const;
    [[nodiscard]] COLORREF backgroundColor() const;

    void setValid(std::function<bool()> valid) { m_valid = std::move(valid); }
    [[nodiscard]] bool hasValid() const { return bool(m_valid); }
    // Runs the validation; true without one. Errors that escape it are
    // reported by the kit (runAction) and count as true.
    [[nodiscard]] bool runValid();

    void setWhen(std::function<bool()> when) { m_when = std::move(when); }
    [[nodiscard]] bool hasWhen() const { return bool(m_when); }
    // Enables or disables the control by its condition; no condition: no change.
    void evalWhen();

    // A cancel-type control: a mouse click on it does not run the validation
    // of the control being left, unless the last key pressed there was Tab,
    // Enter, Up or Down.
    void setCancel(bool cancel) { m_cancel = cancel; }
    [[nodiscard]] bool isCancel() const { return m_cancel; }

    void setUpdate(bool update) { m_update = update; }
    [[nodiscard]] bool updates() const { return m_update; }

    // Status-bar message shown while the pointer is over the control (also
    // the widget's statusTip).
    void setMessage(const std::string& message);
    [[nodiscard]] const std::string& message() const { return m_message; }

    void setToolTipText(const std::string& text);

    // Shown by the dialog (not hidden with QWidget::hide()), whether or not
    // the dialog itself is on the screen yet.
    [[nodiscard]] bool isShown() const;

    // Gives this control the focus. Without validation of the control that
    // has it; inside a validation it decides where the focus goes once the
    // validation accepts (see TDialog).
    void giveFocus();
    // The dialog's focused control is this one.
    [[nodiscard]] bool isFocused() const;

    virtual void refresh() {}
    virtual void writeBack() {}
    [[nodiscard]] virtual bool acceptsFocus() const { return true; }
    [[nodiscard]] virtual bool isTabStop() const { return acceptsFocus(); }
    [[nodiscard]] virtual bool handlesTab() const { return false; }
    [[nodiscard]] virtual bool escEndsDialog() const { return true; }

protected:
    // `self` is the concrete control's own widget (this). row/col/width/height
    // in control units; a width or height below 0 leaves that measure to the
    // control, which takes its size hint (fitUnsetMeasures()).
    TControl(TDialog* dialog, QWidget* self, std::string_view objectName, int row, int col,
             int width, int height);

    // Sizes the widget to its sizeHint for the measures given as < 0.
    void fitUnsetMeasures();
    [[nodiscard]] int requestedWidth() const { return m_width; }
    [[nodiscard]] int requestedHeight() const { return m_height; }

private:
    friend class TDialog;
    TDialog* m_dialog = nullptr;
    QWidget* m_widget = nullptr;
    int m_row = 0;
    int m_col = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_cancel = false;
    bool m_update = false;
    std::function<bool()> m_valid;
    std::function<bool()> m_when;
    std::string m_message;
};

} // namespace kit
