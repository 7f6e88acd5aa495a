/*
 * Runs an entry field in which the line edit only shows text and selection, while an EditBuffer
 * holds what is being edited. Key presses and composed characters turn into Windows codes, pass
 * through KeyDown() and KeyChar(), change the buffer and reach the screen through updateDisplay().
 * The bound variable is read when editing starts, and writeBack() stores the edit when the focus
 * leaves or before a built-in spinner step. Texts cross the binding in Windows-1252, one byte a
 * character, so widget positions serve directly as buffer places.
 */
#include "platform/kit/get.h"

#include "platform/kit/app.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/settings.h"
#include "platform/win/codepage.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <map>

namespace kit {

namespace {

// A text row and column of a field made without the pixel flag, in pixels.
constexpr int kTextRowPixels = 14;
constexpr int kTextColPixels = 8;
// Used both as the bar's width and as the right text margin, so text never runs beneath the bar:
// in a field 100 pixels wide the bar starts at 83.
constexpr int kSpinnerWidth = 17;

// One table serves every field. Being a local static, it is built at the first call, so SetKey()
// works even during the start-up of other static objects.
std::map<int, KeyHandler>& keyTable()
{
    static std::map<int, KeyHandler> table;
    return table;
}

// Without the pixel flag the value is a text row or column: row 3 is 3 * 14 = 42 pixels, then
// divided by kPixelsPerUnit. Multiplying before dividing leaves the rounding to one final step.
int toUnits(int value, bool pixelFlag, int textPixels)
{
    return pixelFlag ? value : value * textPixels / kPixelsPerUnit;
}

// A result of 0 means the key has no code here: keyPressEvent() then skips KeyDown() but still
// hands on the text the key typed, as for punctuation.
int virtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Space: return 32;
    default: break;
    }
    // Relies on Qt numbering its function keys in sequence: F2 gives 112 + 1 = 113, which is
    // VK_F2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Letters and digits have the same codes in both worlds.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}

// The answer decides whether KeyChar() may consult the key table. The keypad's Enter counts as
// extended and the main one does not, so a handler registered for VK_RETURN runs for the keypad's
// only.
bool isExtendedKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    case Qt::Key_Enter: return true; // the keypad's Enter
    default: return false;
    }
}

QString shownText(const std::string& cp1252)
{
    return QString::fromStdString(win::cp1252ToUtf8(cp1252));
}

} // namespace

// Holds a reference, not a copy, and converts the encoding in both directions. A value of another
// type is ignored and leaves the variable as it was; the constructors for numbers and dates below
// do the same.
GetBinding::GetBinding(std::string& variable)
    : m_get([&variable] { return GetValue(win::utf8ToCp1252(variable)); }),
      m_set([&variable](const GetValue& v) {
          if (const auto* text = std::get_if<std::string>(&v))
              variable = win::cp1252ToUtf8(*text);
      })
{}

GetBinding::GetBinding(double& variable)
    : m_get([&variable] { return GetValue(variable); }), m_set([&variable](const GetValue& v) {
          if (const auto* number = std::get_if<double>(&v))
              variable = *number;
      })
{}

// Numbers travel as double whatever the variable's type. Rounding is to the nearest whole number
// with halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
GetBinding::GetBinding(int& variable)
    : m_get([&variable] { return GetValue(double(variable)); }),
      m_set([&variable](const GetValue& v) {
          if (const auto* number = std::get_if<double>(&v))
              variable = int(std::lround(*number));
      })
{}

GetBinding::GetBinding(long& variable)
    : m_get([&variable] { return GetValue(double(variable)); }),
      m_set([&variable](const GetValue& v) {
          if (const auto* number = std::get_if<double>(&v))
              variable = std::lround(*number);
      })
{}

GetBinding::GetBinding(dbf::Date& variable)
    : m_get([&variable] { return GetValue(variable); }), m_set([&variable](const GetValue& v) {
          if (const auto* date = std::get_if<dbf::Date>(&v))
              variable = *date;
      })
{}

// The functions are used as they stand, with no conversion: the getter must return texts already
// in Windows-1252, and the setter receives them that way.
GetBinding::GetBinding(std::function<GetValue()> get, std::function<void(const GetValue&)> set)
    : m_get(std::move(get)), m_set(std::move(set))
{}

GetValue GetBinding::get() const
{
    // Without a getter the value is an empty text, so a field with no binding can still build its
    // buffer.
    return m_get ? m_get() : GetValue(std::string());
}

void GetBinding::set(const GetValue& value) const
{
    if (m_set)
        m_set(value);
}

void SetKey(int nKey, KeyHandler handler)
{
    // An empty handler removes the key's entry; a second registration for the same key replaces
    // the first.
    if (handler)
        keyTable()[nKey] = std::move(handler);
    else
        keyTable().erase(nKey);
}

// The pointer leads into the table itself. Entries of a std::map do not move when others are added
// or removed, so it holds until this key's own entry is erased.
const KeyHandler* keyHandler(int nKey)
{
    const auto it = keyTable().find(nKey);
    return it == keyTable().end() ? nullptr : &it->second;
}

void TGet::redefinedOptions(GetOptions& o)
{
    o.nRow = o.nCol = o.nWidth = o.nHeight = 0;
    o.lPixel = true;
    o.objectName = "get" + std::to_string(o.nId);
}

TGet* TGet::ReDefine(const GetOptions& values)
{
    GetOptions o = values;
    redefinedOptions(o);
    return new TGet(o);
}

DateRules TGet::dateRules()
{
    return DateRules{dateFormat(), epoch()};
}

// m_buffer is built from m_binding.get(), and members are initialised in the order the class
// declares them, so m_binding must stay declared before m_buffer.
TGet::TGet(const GetOptions& o)
    : QLineEdit(nullptr),
      TControl(o.oWnd, this, o.objectName, toUnits(o.nRow, o.lPixel, kTextRowPixels),
               toUnits(o.nCol, o.lPixel, kTextColPixels), o.nWidth, o.nHeight),
      m_binding(o.bSetGet), m_buffer(o.cPicture, m_binding.get(), dateRules()),
      m_picture(o.cPicture), m_readOnly(o.lReadOnly), m_password(o.lPassword), m_center(o.lCenter),
      m_right(o.lRight), m_noBorder(o.lNoBorder), m_design(o.lDesign), m_helpId(o.nHelpId),
      m_change(o.bChange), m_up(o.bUp), m_down(o.bDown), m_min(o.bMin), m_max(o.bMax)
{
    if (o.oFont)
        TControl::setFont(*o.oFont);
    setFrame(!o.lNoBorder);
    // When both flags are set, right alignment wins over centring.
    setAlignment(o.lRight    ? Qt::AlignRight | Qt::AlignVCenter
                 : o.lCenter ? Qt::AlignHCenter | Qt::AlignVCenter
                             : Qt::AlignLeft | Qt::AlignVCenter);
    if (o.lPassword)
        setEchoMode(QLineEdit::Password);
    QLineEdit::setReadOnly(o.lReadOnly);
    // Every change goes through the edit buffer: nothing may drop text in.
    setAcceptDrops(false);
    setDragEnabled(false);
    if (o.oCursor)
        setCursor(*o.oCursor);
    if (!o.cMsg.empty())
        setMessage(o.cMsg);
    setUpdate(o.lUpdate);
    if (o.bWhen)
        setWhen(o.bWhen);
    // Called even when no validation was given, because this is what puts the field's own date
    // check in place.
    setValid(o.bValid);

    SetColor(o.nClrFore == kNoColor ? GetSysColor(COLOR_WINDOWTEXT) : o.nClrFore,
             o.nClrBack == kNoColor ? GetSysColor(COLOR_WINDOW) : o.nClrBack);

    if (o.lSpinner) {
        m_spinner = new QScrollBar(Qt::Vertical, this);
        m_spinner->setObjectName(objectName() + QStringLiteral("_spinner"));
        m_spinner->setFocusPolicy(Qt::NoFocus);
        // Resting at 0 between -1 and 1, the bar has room for one step either way, so neither
        // arrow is ever at its end.
        m_spinner->setRange(-1, 1);
        m_spinner->setValue(0);
        connect(m_spinner, &QScrollBar::actionTriggered, this, [this](int action) {
            if (action == QAbstractSlider::SliderSingleStepSub ||
                action == QAbstractSlider::SliderPageStepSub)
                step(+1);
            else if (action == QAbstractSlider::SliderSingleStepAdd ||
                     action == QAbstractSlider::SliderPageStepAdd)
                step(-1);
        });
        // The bar only reports steps; its own position always returns to the middle.
        connect(m_spinner, &QScrollBar::valueChanged, this, [this](int value) {
            if (value != 0) {
                const QSignalBlocker blocker(m_spinner);
                m_spinner->setValue(0);
            }
        });
        setTextMargins(0, 0, kSpinnerWidth, 0);
        layOutSpinner();
    }

    updateDisplay();
    deselect();

    // The dialog's window is made when it first shows; a field made on a
    // dialog already showing is alive at once and gets no Initiate.
    if (o.oWnd && !o.oWnd->isVisible())
        o.oWnd->installEventFilter(this);
    else
        m_initiated = true;
}

TGet::~TGet() = default;

// The caller's function is kept apart in m_valid and the base control gets validate() instead, so
// replacing the validation later never loses the date check.
void TGet::setValid(std::function<bool()> valid)
{
    m_valid = std::move(valid);
    TControl::setValid([this] { return validate(); });
}

// A bad date is refused before the caller's validation is asked, so that function need not cope
// with one. Having no validation counts as passing.
bool TGet::validate()
{
    if (m_buffer.badDate()) {
        beep();
        return false;
    }
    return m_valid ? m_valid() : true;
}

void TGet::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    QLineEdit::setReadOnly(readOnly);
}

// Built afresh from the flags at each call: a read-only, right-aligned field with a border gives
// 0x800000 + 0x800 + 0x2 = 0x800802.
long TGet::nStyle() const
{
    long style = 0;
    if (!m_noBorder)
        style |= WS_BORDER;
    if (m_center)
        style |= ES_CENTER;
    if (m_right)
        style |= ES_RIGHT;
    if (m_password)
        style |= ES_PASSWORD;
    if (m_readOnly)
        style |= ES_READONLY;
    if (m_spinner)
        style |= WS_VSCROLL;
    return style;
}

void TGet::SetColor(COLORREF text, COLORREF pane)
{
    m_clrText = text == kNoColor ? GetSysColor(COLOR_WINDOWTEXT) : text;
    m_clrPane = pane == kNoColor ? GetSysColor(COLOR_WINDOW) : pane;
    applyPalette();
}

void TGet::applyPalette()
{
    // The palette is copied only after this call, so that setting it again below keeps the colours
    // applied here and changes the disabled background alone.
    setColors(m_clrText, m_clrPane);
    // A disabled field shows greyed, on the dialog's face, even when it
    // holds nothing that could show its greyed text.
    QPalette greyed = palette();
    greyed.setColor(QPalette::Disabled, QPalette::Base, sysColor(COLOR_BTNFACE));
    setPalette(greyed);
    update();
}

void TGet::Initiate(QWidget* /*hDlg*/)
{
    m_initiated = true;
}

bool TGet::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_initiated && watched == dialog() && event->type() == QEvent::Show) {
        // Removing the filter first makes Initiate() a one-time call, even if an override does not
        // set m_initiated.
        watched->removeEventFilter(this);
        Initiate(dialog());
    }
    return QLineEdit::eventFilter(watched, event);
}

// Setting the text makes a line edit drop its selection and move its cursor, so it is done only
// when the text differs. The cursor is then taken from the buffer, held to the text's length:
// place 7 in a text of 5 characters shows at 5.
void TGet::updateDisplay()
{
    const QString shown = shownText(m_buffer.text());
    if (text() != shown)
        setText(shown);
    setCursorPosition(std::min(m_buffer.pos(), int(shown.size())));
}

// With "cd" selected in "abcdef" the result is {2, 4}. With nothing selected both ends are the
// cursor, which deleteSelection() takes as nothing to delete.
std::pair<int, int> TGet::selection() const
{
    if (!hasSelectedText())
        return {cursorPosition(), cursorPosition()};
    const int start = selectionStart();
    return {start, start + int(selectedText().size())};
}

// Changes only the buffer. The caller must follow with updateDisplay(), or the widget goes on
// showing the deleted text.
void TGet::deleteSelection()
{
    const auto [start, end] = selection();
    if (start == end)
        return;
    m_buffer.deleteRange(start, end);
    deselect();
}

// Picks up a cursor that moved in the widget without the buffer knowing. With a selection the
// buffer keeps its own place, since the range is read from the widget when it is needed.
void TGet::syncCursorFromWidget()
{
    if (hasSelectedText())
        return;
    m_buffer.setPos(cursorPosition());
}

// Drops any edit not yet written back. Rebuilding the buffer also applies the date rules now in
// force.
void TGet::Refresh()
{
    const GetValue value = m_binding.get();
    m_buffer = EditBuffer(m_picture, value, dateRules());
    if (m_editing)
        m_buffer.start(value);
    updateDisplay();
}

void TGet::writeBack()
{
    if (!m_binding || m_buffer.badDate() || !m_buffer.changed())
        return;
    m_binding.set(m_buffer.value());
    // Shown as the variable now holds it (a number right-aligned); the cursor
    // stays where it was in case the focus does not move on.
    const int pos = m_buffer.pos();
    // Read through the binding again because the setter may store something other than it was
    // given: 2.6 written to an int variable comes back as 3.
    m_buffer = EditBuffer(m_picture, m_binding.get(), dateRules());
    m_buffer.setPos(pos);
    updateDisplay();
}

long TGet::GotFocus()
{
    m_editing = true;
    const GetValue value = m_binding.get();
    m_buffer = EditBuffer(m_picture, value, dateRules());
    m_buffer.start(value);
    updateDisplay();
    // Qt selects the whole text when Tab brings the focus. Left selected, it would be deleted by
    // the first character typed, so this must come after the base class has handled the event.
    deselect();
    return 0;
}

long TGet::LostFocus(QWidget* /*hWndGetFocus*/)
{
    if (!m_editing)
        return 0;
    writeBack();
    m_editing = false;
    // writeBack() may have written nothing, so the buffer is built again from the binding: a field
    // without the focus shows the variable's value.
    m_buffer = EditBuffer(m_picture, m_binding.get(), dateRules());
    updateDisplay();
    deselect();
    return 0;
}

void TGet::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Still true when the focus returns from a message box or menu; starting over would throw away
    // what was typed before it opened.
    if (!m_editing)
        GotFocus();
}

void TGet::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or a menu over the dialog takes the keyboard for a while;
    // the field keeps editing and gets it back.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        // A window that is no longer visible will not give the focus back, so the edit ends as on
        // any other loss of focus.
        if (window()->isVisible())
            return;
    }
    LostFocus(QApplication::focusWidget());
}

bool TGet::event(QEvent* event)
{
    // Tab must reach the character handling, not Qt's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

// One press may call both handlers: Backspace deletes in KeyDown(), and the KeyChar() that follows
// ignores it. The shift state and the cursor are brought up to date first because both handlers
// rely on them.
void TGet::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    m_shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_Backtab)
        m_shift = true;
    syncCursorFromWidget();

    if (event->matches(QKeySequence::Copy)) {
        // A password is not copied, but the key is still used up here, so it does not go on to be
        // handled as a typed character.
        if (!m_password)
            copy();
        return;
    }

    // Keys with Alt belong to the window (menus, mnemonics), not to the
    // field; AltGr, which types characters, comes as Ctrl+Alt or as its own
    // modifier.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
        event->ignore();
        return;
    }

    const long flags = 1 | (isExtendedKey(*event) ? kExtendedKeyFlag : 0);
    if (const int vk = virtualKey(*event))
        KeyDown(vk, flags);

    // The characters the key types, as a Windows edit control gets them.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: KeyChar(VK_TAB, flags); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: KeyChar(VK_RETURN, flags); return;
    case Qt::Key_Escape: KeyChar(VK_ESCAPE, flags); return;
    case Qt::Key_Backspace: KeyChar(VK_BACK, flags); return;
    // KeyDown() has already deleted. Qt can give this key the text code 127, which KeyChar() would
    // accept as a printable character.
    case Qt::Key_Delete: return;
    default: break;
    }
    typeCharacters(event->text(), flags);
}

void TGet::typeCharacters(const QString& typed, long nFlags)
{
    // By code point: a character beyond the 16-bit range is two QChars but
    // one refused character, one beep.
    for (const uint u : typed.toUcs4()) {
        const char32_t point = u;
        bool ok = true;
        // The euro sign, for example, becomes the single byte 128 and goes on to KeyChar().
        const std::string code = win::utf8ToCp1252(QString::fromUcs4(&point, 1).toStdString(), &ok);
        if (!ok || code.size() != 1) {
            beep();
            continue;
        }
        // Without the cast a signed char would turn codes above 127 negative: é would arrive as
        // -23 instead of 233 and miss the range of typed characters.
        KeyChar(static_cast<unsigned char>(code[0]), nFlags);
    }
}

void TGet::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed characters (dead keys) arrive here instead of as key presses.
    event->accept();
    // No key press comes with composed text, so the shift state of an earlier key must not linger.
    m_shift = false;
    typeCharacters(event->commitString(), 1);
}

void TGet::mousePressEvent(QMouseEvent* event)
{
    // The middle button would paste the X selection around the edit buffer.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TGet::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    // After a plain click the buffer is told the place, and the widget then shows the place the
    // buffer reports. A dragged selection is left alone, as setting the cursor would clear it.
    if (!hasSelectedText()) {
        m_buffer.setPos(cursorPosition());
        setCursorPosition(std::min(m_buffer.pos(), int(text().size())));
    }
}

void TGet::contextMenuEvent(QContextMenuEvent* event)
{
    // No paste or cut around the edit buffer.
    event->accept();
}

void TGet::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layOutSpinner();
    if (m_resized)
        m_resized();
}

void TGet::layOutSpinner()
{
    if (m_spinner)
        m_spinner->setGeometry(width() - kSpinnerWidth, 0, kSpinnerWidth, height());
}

void TGet::step(int direction)
{
    // The bar works without taking the focus, so a read-only field has to refuse the step here.
    if (m_readOnly)
        return;
    if (direction > 0 && m_up) {
        // The caller's own action replaces the built-in step: m_min and m_max are not applied, and
        // Refresh() shows whatever the variable then holds.
        m_up();
        Refresh();
        return;
    }
    if (direction < 0 && m_down) {
        m_down();
        Refresh();
        return;
    }
    // Stores a pending edit so that the step starts from what is on screen: with 5 in the variable
    // and 12 typed over it, one step up gives 13.
    writeBack();
    GetValue value = m_binding.get();
    if (auto* number = std::get_if<double>(&value)) {
        double next = *number + direction;
        // The lower bound is applied first, so the upper one wins if they cross. At a maximum of
        // 10, stepping up from 10 stays at 10.
        if (m_min)
            next = std::max(next, m_min());
        if (m_max)
            next = std::min(next, m_max());
        value = next;
    } else if (auto* date = std::get_if<dbf::Date>(&value)) {
        // An empty date has no neighbouring day, so it stays empty.
        if (date->empty())
            return;
        // QDate carries over months and years: one day after 31 December is 1 January of the next
        // year.
        const QDate moved = QDate(date->year, date->month, date->day).addDays(direction);
        *date = dbf::Date{moved.year(), moved.month(), moved.day()};
    } else {
        return;
    }
    m_binding.set(value);
    Refresh();
}

// Cases that leave the switch by break need the display renewed and any selection cleared; those
// that return have no new text or cursor to show. Moving the cursor stays possible in a read-only
// field, while deleting does not.
long TGet::KeyDown(int nKey, long /*nFlags*/)
{
    switch (nKey) {
    case VK_UP:
        if (dialog())
            dialog()->goPrevCtrl();
        return 0;
    case VK_DOWN:
        if (dialog())
            dialog()->goNextCtrl();
        return 0;
    case VK_LEFT: m_buffer.left(); break;
    case VK_RIGHT: m_buffer.right(); break;
    case VK_HOME: m_buffer.home(); break;
    case VK_END: m_buffer.end(); break;
    case VK_INSERT: toggleInsertMode(); return 0;
    case VK_DELETE:
        if (m_readOnly)
            return 0;
        if (hasSelectedText())
            deleteSelection();
        else
            m_buffer.deleteChar();
        break;
    case VK_BACK:
        if (m_readOnly)
            return 0;
        if (hasSelectedText())
            deleteSelection();
        else
            m_buffer.backspace();
        break;
    default: return 0;
    }
    deselect();
    updateDisplay();
    return 0;
}

// escEndsDialog() is true here only for a read-only field, so Esc in an editable one does nothing
// unless a derived class answers otherwise.
long TGet::controlKeyChar(int nKey, long /*nFlags*/)
{
    if (nKey == VK_ESCAPE && escEndsDialog() && dialog())
        dialog()->end();
    return 0;
}

long TGet::KeyChar(int nKey, long nFlags)
{
    // The flag keeps apart codes that mean two things: 113 is both VK_F2 and the letter q, and
    // typing q must not run a handler. This comes before the read-only test, so handlers work in
    // such fields too.
    if (const KeyHandler* handler = keyHandler(nKey); handler && (nFlags & kExtendedKeyFlag)) {
        (*handler)(std::string(), 0, *this);
        return 0;
    }
    // No code gets past this block in a read-only field, so nothing below has to test for it
    // again.
    if (m_readOnly) {
        if (nKey == VK_ESCAPE && dialog())
            dialog()->end();
        return 0;
    }
    if (nKey == VK_BACK)
        return 0;
    // Must precede the plain Tab test, which would move forward. Here as there, m_change can
    // return false to keep the focus in the field.
    if (nKey == VK_TAB && shiftHeld()) {
        if ((!m_change || m_change(nKey, nFlags, *this)) && dialog())
            dialog()->goPrevCtrl();
        return 0;
    }
    if (nKey == VK_TAB || nKey == VK_RETURN) {
        if ((!m_change || m_change(nKey, nFlags, *this)) && dialog())
            dialog()->goNextCtrl();
        if (nKey == VK_RETURN)
            controlKeyChar(nKey, nFlags);
        return 0;
    }
    if (nKey >= 32 && nKey <= 255) {
        // The selection goes before m_change is asked, so that function sees the buffer as the new
        // character will find it.
        deleteSelection();
        updateDisplay();
        const char c = static_cast<char>(nKey);
        // In a number the point and the comma both move to the decimal point instead of being
        // inserted, and m_change is not asked about them.
        if (m_buffer.type() == ValueType::Number && (c == '.' || c == ',')) {
            m_buffer.toDecimalPoint();
        } else {
            if (m_change && !m_change(nKey, nFlags, *this))
                return 0;
            m_buffer.put(c, insertMode());
        }
        if (m_buffer.rejected())
            beep();
        updateDisplay();
        // Once the buffer is full the field moves on by itself unless confirm() is on. The last
        // key is set to Enter before the move, so code run by the focus change finds it there.
        if (m_buffer.full()) {
            if (!confirm() && dialog()) {
                dialog()->setLastKey(Qt::Key_Return);
                dialog()->goNextCtrl();
            } else {
                beep();
            }
        }
        return 0;
    }
    return controlKeyChar(nKey, nFlags);
}

} // namespace kit
