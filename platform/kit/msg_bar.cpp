/*
 * Builds a window's status bar: a stretching text at the left, then items and key indicators in
 * the order they were added. The bar keeps its standing text in m_text apart from what the label
 * shows, so a control's hover message can cover it and restoreText can bring it back. Hover
 * messages find the bar through the control's window each time. Num and Caps are read from the X
 * server by a timer, while Ins follows the program's own insert mode through a notifier.
 */
#include "platform/kit/msg_bar.h"

#include "platform/kit/runtime_error.h"
#include "platform/kit/settings.h"
#include "platform/kit/window.h"
#include "platform/kit/x11_display.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace kit {
namespace {

// Passing the size keeps text after an embedded null byte.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void setColors(QWidget* widget, const QColor& text, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    // Without this a child widget would not paint its own Window colour.
    widget->setAutoFillBackground(true);
}

const char* indicatorText(TKeyIndicator::Key key)
{
    switch (key) {
    case TKeyIndicator::Key::Num: return "Num";
    case TKeyIndicator::Key::Caps: return "Caps";
    case TKeyIndicator::Key::Ins: return "Ins";
    }
    return "";
}

const char* indicatorName(TKeyIndicator::Key key)
{
    switch (key) {
    case TKeyIndicator::Key::Num: return "num_indicator";
    case TKeyIndicator::Key::Caps: return "caps_indicator";
    case TKeyIndicator::Key::Ins: return "ins_indicator";
    }
    return "";
}

// Shows a control's message in its window's status bar while the pointer is
// over the control. One per control, owned by it.
class MessageHover : public QObject {
public:
    // The object name is what setControlMessage searches for, so the two strings must stay equal.
    // As a child of the control, the hover is deleted with it.
    MessageHover(QWidget* control, std::string message)
        : QObject(control), m_control(control), m_message(std::move(message))
    {
        setObjectName(QStringLiteral("message_hover"));
        control->installEventFilter(this);
    }

    // A message already on the bar stays there; the new one appears the next time the pointer
    // enters.
    void setMessage(std::string message) { m_message = std::move(message); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::Enter:
                if (TMsgBar* bar = msgBar()) {
                    bar->showMessage(m_message);
                    m_showing = true;
                }
                break;
            case QEvent::Leave:
            // A control can be hidden under the pointer, so Hide ends the message too. If Leave
            // and Hide both arrive, the second finds m_showing false and does nothing.
            case QEvent::Hide: leave(); break;
            default: break;
            }
        }
        // The filter only watches: returning false lets the control handle the event as usual.
        return false;
    }

    ~MessageHover() override { leave(); }

private:
    void leave()
    {
        // Only a hover that put its message up may restore the text; otherwise hiding some other
        // control would wipe the message now shown.
        if (!m_showing)
            return;
        m_showing = false;
        if (TMsgBar* bar = msgBar())
            bar->restoreText();
    }

    TMsgBar* msgBar() const
    {
        if (m_control == nullptr)
            return nullptr;
        auto* window = qobject_cast<TWindow*>(m_control->window());
        // Null when the control's top-level widget is not a TWindow or that window has no bar; the
        // callers then skip the message.
        return window != nullptr ? window->msgBar() : nullptr;
    }

    QPointer<QWidget> m_control;
    std::string m_message;
    bool m_showing = false;
};

} // namespace

void setControlMessage(QWidget* control, const std::string& message)
{
    // Direct children only: a search in depth could return the hover of a control nested inside
    // this one and change the wrong message.
    auto* hover = control->findChild<MessageHover*>(QStringLiteral("message_hover"),
                                                    Qt::FindDirectChildrenOnly);
    // An empty message removes the hover, and its destructor restores the bar if the message was
    // showing.
    if (message.empty()) {
        delete hover;
        return;
    }
    if (hover != nullptr)
        hover->setMessage(message);
    else
        new MessageHover(control, message);
}

TMsgItem::TMsgItem(const MsgItemOptions& options, QWidget* parent)
    : QLabel(fromUtf8(options.text), parent), m_action(options.action)
{
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedWidth(options.width);
    if (m_action)
        setCursor(Qt::PointingHandCursor);
    // Colours not given in options come from the parent, which therefore must not be null.
    const QPalette own = parent->palette();
    setColors(
        this, options.textColor ? toQColor(*options.textColor) : own.color(QPalette::WindowText),
        options.backgroundColor ? toQColor(*options.backgroundColor) : own.color(QPalette::Window));
}

void TMsgItem::setItemText(const std::string& text)
{
    setText(fromUtf8(text));
}

void TMsgItem::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The release must fall inside the item, so a press can be called off by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_action)
        runAction(m_action);
}

TKeyIndicator::TKeyIndicator(Key key, QWidget* parent)
    : QLabel(QString::fromLatin1(indicatorText(key)), parent), m_key(key)
{
    setObjectName(QString::fromLatin1(indicatorName(key)));
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(QFontMetrics(font()).horizontalAdvance(text()) + kExtraWidth);
    setAutoFillBackground(true);
    // Insert mode reports its own changes, so this indicator follows at once instead of waiting
    // for the next poll. With this as context, the connection ends with the indicator.
    if (key == Key::Ins)
        connect(&settingsNotifier(), &SettingsNotifier::insertModeChanged, this,
                [this](bool on) { showState(on); });
    m_on = !keyLockOn(key); // so the first showState paints
    refresh();
}

void TKeyIndicator::refresh()
{
    // Ins needs its own source because keyLockOn answers false for it.
    showState(m_key == Key::Ins ? insertMode() : keyLockOn(m_key));
}

void TKeyIndicator::showState(bool on)
{
    // Polling calls this several times a second; an unchanged state returns here without setting
    // the palette again.
    if (on == m_on && palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    m_on = on;
    QPalette palette = this->palette();
    const QPalette bar = parentWidget()->palette();
    // On takes the bar's text colour, off the button shadow colour. Both the text and background
    // are read from the parent, so an indicator needs one.
    const QColor text = on ? bar.color(QPalette::WindowText) : sysColor(COLOR_BTNSHADOW);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(QPalette::Window, bar.color(QPalette::Window));
    setPalette(palette);
}

void TKeyIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_key == Key::Ins)
        toggleInsertMode();
    else
        setKeyLock(m_key, !keyLockOn(m_key));
    refresh();
}

TMsgBar::TMsgBar(TWindow* window, const std::string& text, bool inset,
                 std::optional<COLORREF> textColor, std::optional<COLORREF> backgroundColor)
    : QFrame(window), m_text(text)
{
    setObjectName(QStringLiteral("msg_bar"));
    setFrameStyle(inset ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // Set before any item or indicator is added, since those copy their default colours from this
    // palette.
    setColors(this, textColor ? toQColor(*textColor) : toQColor(kBlack),
              backgroundColor ? toQColor(*backgroundColor) : sysColor(COLOR_BTNFACE));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    m_label = new QLabel(fromUtf8(text), this);
    m_label->setObjectName(QStringLiteral("msg_bar_text"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setMinimumWidth(0);
    // With the width ignored and no minimum, a long message is cut off rather than forcing the
    // window wider. The stretch of 1 below gives the label the space the fixed-width items leave.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_layout->addWidget(m_label, 1);
    // A font 16 pixels high gives a bar of 26.
    setFixedHeight(QFontMetrics(font()).height() + 10);

    // Nothing tells the program when a lock key changes on the X server, so
    // the indicators look again a few times a second.
    m_keyboardPoll.setInterval(250);
    connect(&m_keyboardPoll, &QTimer::timeout, this, [this] {
        for (TKeyIndicator* indicator : m_indicators)
            indicator->refresh();
    });
    // Attached last, when the label, layout and height are in place.
    if (window != nullptr)
        window->attachMsgBar(this);
}

void TMsgBar::setText(const std::string& text)
{
    // Replaces the standing text as well, so a later restoreText returns to this one. It also
    // covers a hover message being shown.
    m_text = text;
    m_label->setText(fromUtf8(text));
}

QString TMsgBar::shownText() const
{
    return m_label->text();
}

void TMsgBar::showMessage(const std::string& message)
{
    // m_text is left alone here; that is what restoreText relies on.
    m_label->setText(fromUtf8(message));
}

void TMsgBar::restoreText()
{
    m_label->setText(fromUtf8(m_text));
}

void TMsgBar::addKeyboard()
{
    for (auto key : {TKeyIndicator::Key::Num, TKeyIndicator::Key::Caps, TKeyIndicator::Key::Ins}) {
        // Keys that already have an indicator are passed over, so a second call adds no
        // duplicates.
        if (indicator(key) != nullptr)
            continue;
        auto* item = new TKeyIndicator(key, this);
        m_layout->addWidget(item, 0);
        m_indicators.push_back(item);
    }
    m_keyboardPoll.start();
}

TMsgItem* TMsgBar::addItem(const MsgItemOptions& options)
{
    auto* item = new TMsgItem(options, this);
    // The number counts named items too: an unnamed item added after one named item becomes
    // msg_item_2.
    item->setObjectName(options.objectName.empty()
                            ? QStringLiteral("msg_item_%1").arg(m_items.size() + 1)
                            : fromUtf8(options.objectName));
    m_layout->addWidget(item, 0);
    m_items.push_back(item);
    return item;
}

TKeyIndicator* TMsgBar::indicator(TKeyIndicator::Key key) const
{
    const auto it = std::find_if(m_indicators.begin(), m_indicators.end(),
                                 [key](TKeyIndicator* i) { return i->key() == key; });
    return it != m_indicators.end() ? *it : nullptr;
}

bool keyLockOn(TKeyIndicator::Key key)
{
    switch (key) {
    case TKeyIndicator::Key::Num: return x11::lockOn(x11::Lock::Num);
    case TKeyIndicator::Key::Caps: return x11::lockOn(x11::Lock::Caps);
    case TKeyIndicator::Key::Ins: return false;
    }
    return false;
}

void setKeyLock(TKeyIndicator::Key key, bool on)
{
    // Ins matches neither branch and is ignored; its state is changed by toggleInsertMode.
    if (key == TKeyIndicator::Key::Num)
        x11::setLock(x11::Lock::Num, on);
    else if (key == TKeyIndicator::Key::Caps)
        x11::setLock(x11::Lock::Caps, on);
}

} // namespace kit
