/*
 * Ties a Qt widget to its dialog: construction places and registers it, destruction takes it off
 * the dialog's list. Measures are kept in control units and turned into pixels whenever the widget
 * is sized. Validation and enable conditions run through runAction, and focus questions go to the
 * dialog rather than to Qt.
 */
#include "platform/kit/control.h"

#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/runtime_error.h"

#include <QPalette>
#include <QWidget>

namespace kit {

TControl::TControl(TDialog* dialog, QWidget* self, std::string_view objectName, int row, int col,
                   int width, int height)
    : m_dialog(dialog), m_widget(self), m_row(row), m_col(col), m_width(width), m_height(height)
{
    if (dialog && self->parentWidget() != dialog)
        self->setParent(dialog);
    self->setObjectName(QString::fromUtf8(objectName.data(), qsizetype(objectName.size())));
    // The dialog gives the focus itself, so that a refused validation can
    // keep it; Qt must not move it on a click or a Tab.
    self->setFocusPolicy(Qt::NoFocus);
    // An unset measure starts at 0 pixels here; it gets its real size when fitUnsetMeasures()
    // runs.
    self->setGeometry(unitsToPixels(col), unitsToPixels(row), unitsToPixels(width > 0 ? width : 0),
                      unitsToPixels(height > 0 ? height : 0));
    if (dialog) {
        // The concrete class is not built yet, so a virtual call made on the control during
        // registration would reach TControl's defaults.
        dialog->addControl(this);
        // Qt does not show a child added to a parent that is already visible, and setParent()
        // hides the widget.
        if (dialog->isVisible())
            self->show();
    }
}

TControl::~TControl()
{
    if (m_dialog)
        m_dialog->removeControl(this);
}

void TControl::setPlace(int row, int col, int width, int height)
{
    m_row = row;
    m_col = col;
    m_width = width;
    m_height = height;
    m_widget->move(unitsToPixels(col), unitsToPixels(row));
    if (width >= 0 && height >= 0)
        m_widget->resize(unitsToPixels(width), unitsToPixels(height));
    else
        fitUnsetMeasures();
}

void TControl::fitUnsetMeasures()
{
    const QSize hint = m_widget->sizeHint();
    // Each measure is decided by itself: width 60 with height -1 gives 120 pixels by the hint's
    // height.
    const int w = m_width >= 0 ? unitsToPixels(m_width) : hint.width();
    const int h = m_height >= 0 ? unitsToPixels(m_height) : hint.height();
    m_widget->resize(w, h);
}

void TControl::useFont(const TFont& font)
{
    m_widget->setFont(font.qfont());
    // The size hint depends on the font, so unset measures are taken again; fixed ones stay.
    if (m_width < 0 || m_height < 0)
        fitUnsetMeasures();
}

void TControl::setColors(COLORREF text, COLORREF background)
{
    QPalette palette = m_widget->palette();
    if (text != kNoColor) {
        const QColor c = toQColor(text);
        // Disabled is left out, so a disabled control keeps its own text colour; the background
        // below covers all three groups.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, c);
            palette.setColor(group, QPalette::Text, c);
            palette.setColor(group, QPalette::ButtonText, c);
        }
    }
    if (background != kNoColor) {
        const QColor c = toQColor(background);
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Window, c);
            palette.setColor(group, QPalette::Base, c);
            palette.setColor(group, QPalette::Button, c);
        }
        // Without this a plain child widget lets the parent's background show through.
        m_widget->setAutoFillBackground(true);
    }
    m_widget->setPalette(palette);
}

void TControl::setTextColor(COLORREF text)
{
    setColors(text, kNoColor);
}

COLORREF TControl::textColor() const
{
    return toColorRef(m_widget->palette().color(QPalette::Active, m_widget->foregroundRole()));
}

COLORREF TControl::backgroundColor() const
{
    return toColorRef(m_widget->palette().color(QPalette::Active, m_widget->backgroundRole()));
}

bool TControl::runValid()
{
    if (!m_valid)
        return true;
    // Assigned only if m_valid returns, so a validation that throws leaves it true and the focus
    // is not held.
    bool result = true;
    runAction([&] { result = m_valid(); });
    return result;
}

void TControl::evalWhen()
{
    if (!m_when)
        return;
    // A condition that throws leaves this true, which enables the control even if it was disabled
    // before.
    bool enabled = true;
    runAction([&] { enabled = m_when(); });
    m_widget->setEnabled(enabled);
}

void TControl::setMessage(const std::string& message)
{
    m_message = message;
    m_widget->setStatusTip(QString::fromStdString(message));
}

void TControl::setToolTipText(const std::string& text)
{
    m_widget->setToolTip(QString::fromStdString(text));
}

bool TControl::isShown() const
{
    return m_dialog ? m_widget->isVisibleTo(m_dialog) : m_widget->isVisible();
}

void TControl::giveFocus()
{
    if (m_dialog)
        m_dialog->requestFocus(this);
    else
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool TControl::isFocused() const
{
    // Compares with the dialog's own record, not QWidget::hasFocus(); a control without a dialog
    // never counts as focused, even after giveFocus().
    return m_dialog && m_dialog->focusedControl() == this;
}

} // namespace kit
