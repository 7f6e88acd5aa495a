#pragma once

#include "platform/kit/color.h"
#include "platform/kit/control.h"
#include "platform/kit/edit_buffer.h"

#include <QCursor>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QScrollBar;

namespace kit {

class TFont;
class TGet;

// Window style bits of an entry field as Windows would report them.
inline constexpr long ES_CENTER = 0x1;
inline constexpr long ES_RIGHT = 0x2;
inline constexpr long ES_PASSWORD = 0x20;
inline constexpr long ES_READONLY = 0x800;
inline constexpr long WS_BORDER = 0x800000;
inline constexpr long WS_VSCROLL = 0x200000;

// Windows virtual-key codes the entry field handles at key-down.
inline constexpr int VK_BACK = 8;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_F2 = 113;

// Bit 24 of the key flags: the key is an extended key (arrows, Home, End,
// Insert, Delete and the like).
inline constexpr long kExtendedKeyFlag = 16777216;

// The variable an entry field edits: a text (UTF-8; the field edits it as
// Windows-1252 characters), a number or a date. Made from the variable itself
// (it must outlive the field) or from a getter and a setter.
class GetBinding {
public:
    GetBinding() = default;
    GetBinding(std::string& variable); // NOLINT: implicit, callers pass the variable
    GetBinding(double& variable);      // NOLINT
    GetBinding(int& variable);         // NOLINT: written back rounded
    GetBinding(long& variable);        // NOLINT: written back rounded
    GetBinding(dbf::Date& variable);   // NOLINT
    GetBinding(std::function<GetValue()> get, std::function<void(const GetValue&)> set);

    [[nodiscard]] explicit operator bool() const { return bool(m_get); }
    // Texts come out in Windows-1252.
    [[nodiscard]] GetValue get() const;
    void set(const GetValue& value) const;

private:
    std::function<GetValue()> m_get;
    std::function<void(const GetValue&)> m_set;
};

// Handlers of the run-time key table: a handler registered for a key runs
// when that key is typed as an extended key into an entry field. It gets the
// name and line of the routine that was running (empty and 0: C++ keeps no
// such record) and the field.
using KeyHandler = std::function<void(const std::string& procName, int procLine, TGet& field)>;
void SetKey(int nKey, KeyHandler handler);
[[nodiscard]] const KeyHandler* keyHandler(int nKey);

// Everything an entry field is created with, each value by its name; any of
// them may be left out. Colours none (kNoColor) give the system's window-text
// and window colours. Positions: with lPixel, nRow/nCol/nWidth/nHeight are
// control units of the dialog; without it nRow and nCol are text rows and
// columns (14 and 8 pixels) and the size is still in control units.
struct GetOptions {
    int nRow = 0;
    int nCol = 0;
    GetBinding bSetGet;
    TDialog* oWnd = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    std::string cPicture;
    std::function<bool()> bValid;
    COLORREF nClrFore = kNoColor;
    COLORREF nClrBack = kNoColor;
    const TFont* oFont = nullptr;
    bool lDesign = false; // kept; dragging a field at run time is not offered
    std::optional<QCursor> oCursor;
    bool lPixel = false;
    std::string cMsg;
    bool lUpdate = false;
    std::function<bool()> bWhen;
    bool lCenter = false;
    bool lRight = false;
    // Runs before each typed character with (code, flags, field); false drops it.
    std::function<bool(int nKey, long nFlags, TGet& field)> bChange;
    bool lReadOnly = false;
    bool lPassword = false;
    bool lNoBorder = false;
    int nHelpId = 0;
    bool lSpinner = false;
    // Spinner steps; without them a number steps by 1, a date by a day.
    std::function<void()> bUp;
    std::function<void()> bDown;
    // Bounds of the spinner's steps.
    std::function<double()> bMin;
    std::function<double()> bMax;
    std::string objectName = "get";
    // For ReDefine only: the control id of a field of a dialog held in the
    // resources. This kit builds its dialogs in code, so such a field takes
    // none of the place values above; it is named "get<nId>" and stands where
    // its caller places it (setPlace).
    int nId = 0;
};

// The kit's entry field: a single-line edit control that edits a bound value
// under a picture (see EditBuffer). Owned by its dialog like every control.
//
// The value is shown from the binding when the field gains the focus, edited
// in the edit buffer, and written back to the binding when the focus leaves
// (before the validation runs; a date that is not a calendar date beeps and
// keeps the focus, and is never written). A field left without a change
// writes nothing back.
//
// Keys arrive as a Windows edit control gets them: KeyDown() with the
// virtual-key code for every key, then KeyChar() with the Windows-1252 code
// for the keys that type a character (Tab, Enter, Esc and Backspace
// included). A character that Windows-1252 does not have is refused with a
// beep before KeyChar(). Derived classes replace either.
//
// Colours are Windows colour values: SetColor() sets nClrText() and
// nClrPane() and the field paints with them from then on.
class TGet : public QLineEdit, public TControl {
    Q_OBJECT
public:
    explicit TGet(const GetOptions& options);
    ~TGet() override;

    // A field of a dialog held in the resources, from the values ReDefine
    // takes (see GetOptions::nId); owned by its dialog.
    static TGet* ReDefine(const GetOptions& values);

    [[nodiscard]] virtual std::string ClassName() const { return "TGET"; }

    // Sent when the dialog's window is made (or, for a field made later, never).
    virtual void Initiate(QWidget* hDlg);
    virtual long GotFocus();
    virtual long LostFocus(QWidget* hWndGetFocus);
    virtual long KeyDown(int nKey, long nFlags);
    virtual long KeyChar(int nKey, long nFlags);
    // The base control's character handling: what a plain control does with
    // a code the entry field leaves alone. Esc ends the dialog only where
    // escEndsDialog() says so; nothing else happens.
    long controlKeyChar(int nKey, long nFlags);

    // Shows the bound value again (while focused, as if the focus had just
    // been gained).
    void Refresh();
    void writeBack() override;
    [[nodiscard]] bool handlesTab() const override { return true; }
    [[nodiscard]] bool escEndsDialog() const override { return m_readOnly; }

    void SetColor(COLORREF nClrText, COLORREF nClrPane);
    [[nodiscard]] COLORREF nClrText() const { return m_clrText; }
    [[nodiscard]] COLORREF nClrPane() const { return m_clrPane; }
    [[nodiscard]] int nWidth() const { return width(); }
    [[nodiscard]] long nStyle() const;
    [[nodiscard]] bool lFocused() const { return m_editing; }
    [[nodiscard]] bool lDesign() const { return m_design; }
    [[nodiscard]] int nHelpId() const { return m_helpId; }

    [[nodiscard]] const std::string& cPicture() const { return m_picture; }
    [[nodiscard]] bool lReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    [[nodiscard]] const std::function<bool(int, long, TGet&)>& bChange() const { return m_change; }
    void setChange(std::function<bool(int, long, TGet&)> change) { m_change = std::move(change); }
    // The validation given at creation; the field adds its own date check in
    // front of it.
    void setValid(std::function<bool()> valid);
    // Runs after every resize of the field.
    [[nodiscard]] const std::function<void()>& bResized() const { return m_resized; }
    void setResized(std::function<void()> resized) { m_resized = std::move(resized); }

    [[nodiscard]] EditBuffer& oGet() { return m_buffer; }
    [[nodiscard]] const EditBuffer& oGet() const { return m_buffer; }
    [[nodiscard]] const GetBinding& binding() const { return m_binding; }

    // Shows the edit buffer and its cursor.
    void updateDisplay();
    // The current selection in places, [start, end).
    [[nodiscard]] std::pair<int, int> selection() const;
    // Deletes the selected places from the edit buffer.
    void deleteSelection();
    // Shift held while the key being handled was pressed.
    [[nodiscard]] bool shiftHeld() const { return m_shift; }

    // The kit's date rules from the program's settings.
    [[nodiscard]] static DateRules dateRules();

protected:
    // What ReDefine makes of its values, for this field and its subclasses:
    // no place of its own, the name "get<nId>".
    static void redefinedOptions(GetOptions& o);

    // The dialog's way to show every control's value again; on a field it is
    // Refresh().
    void refresh() override { Refresh(); }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyPalette();
    // Hands each character to KeyChar() as its Windows-1252 code; one that
    // Windows-1252 lacks beeps instead.
    void typeCharacters(const QString& typed, long nFlags);
    void syncCursorFromWidget();
    void step(int direction);
    void layOutSpinner();
    [[nodiscard]] bool validate();

    GetBinding m_binding;
    EditBuffer m_buffer;
    std::string m_picture;
    COLORREF m_clrText = 0;
    COLORREF m_clrPane = 0;
    bool m_readOnly = false;
    bool m_password = false;
    bool m_center = false;
    bool m_right = false;
    bool m_noBorder = false;
    bool m_design = false;
    int m_helpId = 0;
    bool m_editing = false;
    bool m_initiated = false;
    bool m_shift = false;
    std::function<bool(int, long, TGet&)> m_change;
    std::function<bool()> m_valid;
    QScrollBar* m_spinner = nullptr;
    std::function<void()> m_up;
    std::function<void()> m_down;
    std::function<double()> m_min;
    std::function<double()> m_max;
    std::function<void()> m_resized;
};

} // namespace kit
