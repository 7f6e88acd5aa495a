#include "platform/kit/dialog.h"

#include "platform/kit/app.h"
#include "platform/kit/color.h"
#include "platform/kit/control.h"
#include "platform/kit/font.h"
#include "platform/kit/runtime_error.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace kit {
namespace {

// The keys after which a click on a cancel-type button still validates the
// control being left: the operator was moving through the fields.
bool isNavigationKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

} // namespace

TDialog::TDialog(int top, int left, int bottom, int right, const std::string& title, QWidget* owner,
                 const TFont* font, DialogStyle style, std::string_view objectName)
    : QDialog(owner),
      m_rect(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top))),
      m_font(font)
{
    setObjectName(QString::fromUtf8(objectName.data(), qsizetype(objectName.size())));
    setWindowTitle(QString::fromStdString(title));
    Qt::WindowFlags flags = Qt::Dialog;
    if (style == DialogStyle::Standard) {
        // CustomizeWindowHint drops the hints Qt would add on its own (the
        // context-help button among them).
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(m_rect.size());
    move(m_rect.topLeft());

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, sysColor(COLOR_BTNFACE));
    palette.setColor(QPalette::WindowText, sysColor(COLOR_BTNTEXT));
    setPalette(palette);
    setAutoFillBackground(true);
    if (m_font)
        setFont(m_font->qfont());

    if (style == DialogStyle::Standard) {
        // Alt+F4 is the close box's key: the window manager's where one
        // runs, the kit's own where none does. It ends the dialog the way
        // the close box does.
        auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
        altF4->setObjectName(QStringLiteral("close_shortcut"));
        altF4->setContext(Qt::WindowShortcut);
        connect(altF4, &QShortcut::activated, this, [this] { close(); });
    }

    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TDialog::onFocusChanged);
}

TDialog::~TDialog()
{
    // The children die in ~QWidget, after this part of the object: nothing may
    // call back into it from then on.
    if (qApp) {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }
    for (TControl* control : m_controls)
        control->m_dialog = nullptr;
    m_controls.clear();
    m_current = nullptr;
}

void TDialog::activate(Placement placement)
{
    if (placement == Placement::Centred) {
        QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect whole = screen->geometry();
            move(whole.x() + (whole.width() - width()) / 2,
                 whole.y() + (whole.height() - height()) / 2);
        }
    } else {
        move(m_rect.topLeft());
    }
    exec();
    giveBackActivation(parentWidget());
}

void TDialog::end()
{
    done(QDialog::Rejected);
}

void TDialog::done(int result)
{
    if (m_mayEnd) {
        bool mayEnd = true;
        runAction([&] { mayEnd = m_mayEnd(); });
        if (!mayEnd)
            return;
    }
    QDialog::done(result);
}

void TDialog::updateControls()
{
    for (TControl* control : m_controls) {
        if (control->updates())
            control->refresh();
    }
    // A run that keeps the only thread updates the dialog to show progress:
    // paint now rather than when the event loop comes back.
    if (isVisible())
        repaint();
}

void TDialog::applyWhens()
{
    const bool nested = std::exchange(m_applyingWhens, true);
    for (TControl* control : m_controls)
        control->evalWhen();
    m_applyingWhens = nested;
}

bool TDialog::goNextCtrl()
{
    return moveFocus(true);
}

bool TDialog::goPrevCtrl()
{
    return moveFocus(false);
}

void TDialog::addControl(TControl* control)
{
    m_controls.push_back(control);
}

void TDialog::removeControl(TControl* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    if (m_current == control)
        m_current = nullptr;
    if (m_leftByRule == control)
        m_leftByRule = nullptr;
    if (m_redirect == control)
        m_redirect = nullptr;
}

TControl* TDialog::controlOf(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        for (TControl* control : m_controls) {
            if (control->widget() == w)
                return control;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

TControl* TDialog::nextInTabOrder(TControl* from, bool forward) const
{
    const auto n = std::ptrdiff_t(m_controls.size());
    if (n == 0)
        return nullptr;
    const auto it = std::find(m_controls.begin(), m_controls.end(), from);
    std::ptrdiff_t start = it == m_controls.end() ? (forward ? -1 : n) : it - m_controls.begin();
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        std::ptrdiff_t i = forward ? start + step : start - step;
        i = ((i % n) + n) % n;
        TControl* c = m_controls[std::size_t(i)];
        if (c == from)
            continue;
        if (c->acceptsFocus() && c->isTabStop() && c->widget()->isEnabled() && c->isShown())
            return c;
    }
    return nullptr;
}

TControl* TDialog::leaveCurrent(TControl* target, bool byMouse)
{
    TControl* from = m_current;
    if (!from)
        return target;
    from->writeBack();
    m_leftByRule = from;
    const bool skip = byMouse && target->isCancel() && !isNavigationKey(m_lastKey);
    if (skip || !from->hasValid())
        return target;

    m_validating = true;
    m_redirect = nullptr;
    const bool ok = from->runValid();
    m_validating = false;
    TControl* redirect = std::exchange(m_redirect, nullptr);
    if (!ok) {
        m_leftByRule = nullptr;
        // A box shown by the validation took the focus for a while; it stays here.
        if (m_current == from)
            from->widget()->setFocus(Qt::OtherFocusReason);
        return nullptr;
    }
    return redirect ? redirect : target;
}

void TDialog::focusTo(TControl* control, Qt::FocusReason reason)
{
    // Like Windows, a disabled or hidden control cannot take the focus.
    if (!control->acceptsFocus() || !control->widget()->isEnabled() || !control->isShown())
        return;
    if (control == m_current) {
        // Given back to the control being left: it counts as gaining the focus.
        m_leftByRule = nullptr;
        m_lastKey = 0;
        control->widget()->setFocus(reason);
        if (!m_applyingWhens)
            applyWhens();
        return;
    }
    control->widget()->setFocus(reason);
    // An inactive window takes the focus widget without a focus event. A
    // control disabled by the enable conditions its gain applied has passed
    // the focus on already: the control that has it now stays current.
    if (m_current != control && focusWidget() == control->widget())
        focusGained(control);
}

bool TDialog::moveFocus(bool forward)
{
    TControl* target = nextInTabOrder(m_current, forward);
    if (!target)
        return true;
    TControl* to = leaveCurrent(target, false);
    if (!to)
        return false;
    focusTo(to, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TDialog::requestFocus(TControl* control)
{
    if (m_validating) {
        m_redirect = control;
        return;
    }
    focusTo(control, Qt::OtherFocusReason);
}

void TDialog::focusGained(TControl* control)
{
    TControl* previous = m_current;
    if (previous == control)
        return;
    if (previous && m_leftByRule != previous)
        previous->writeBack();
    m_leftByRule = nullptr;
    m_current = control;
    m_lastKey = 0;
    if (!m_applyingWhens)
        applyWhens();
}

void TDialog::onFocusChanged(QWidget* /*old*/, QWidget* now)
{
    if (!now || now->window() != this)
        return;
    if (TControl* control = controlOf(now); control && control != m_current)
        focusGained(control);
}

bool TDialog::focusNextPrevChild(bool next)
{
    // Qt asks for this when the focused control is disabled or hidden: move
    // on without validation, the operator did not leave it.
    TControl* target = nextInTabOrder(m_current, next);
    if (!target)
        return false;
    target->widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (m_current != target)
        focusGained(target);
    return true;
}

bool TDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;

    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isModifierKey(key->key()))
            return false;
        m_lastKey = key->key();
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (m_current && m_current->handlesTab())
                return false;
            moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return false;
    }

    if (type == QEvent::MouseButtonRelease) {
        if (m_swallowRelease == watched) {
            m_swallowRelease = nullptr;
            return true;
        }
        return false;
    }

    m_swallowRelease = nullptr;
    TControl* target = controlOf(widget);
    if (!target || target == m_current || !target->acceptsFocus() || !target->widget()->isEnabled())
        return false;
    TControl* to = leaveCurrent(target, true);
    if (to == target) {
        focusTo(target, Qt::MouseFocusReason);
        return false;
    }
    // Refused, or the validation sent the focus elsewhere: the press that
    // asked for the change does nothing (a push button does not act).
    if (to)
        focusTo(to, Qt::OtherFocusReason);
    m_swallowRelease = watched;
    return true;
}

void TDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applyWhens();
    if (TControl* first = nextInTabOrder(nullptr, true))
        focusTo(first, Qt::OtherFocusReason);
}

void TDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A picture taken of the dialog (grab) paints it too: only a paint of the
    // dialog on the screen counts.
    if (!m_initDone && m_init && isVisible()) {
        m_initDone = true;
        // Not inside the paint: the action may run for long and let the
        // window messages run, which would paint again.
        QMetaObject::invokeMethod(
            this, [this] { runInit(); }, Qt::QueuedConnection);
    }
}

void TDialog::runInit()
{
    // Ended before the queued call came: the action belongs to an open dialog.
    if (isVisible())
        runAction(m_init);
}

void TDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!m_current || m_current->escEndsDialog())
            end();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kit
