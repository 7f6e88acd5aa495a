/*
 * Funnels every press into the clicked signal, whose handler runs the stored action through
 * runAction. QPushButton supplies the mouse and Space; the key handler here adds Enter.
 */
#include "platform/kit/push_button.h"

#include "platform/kit/dialog.h"
#include "platform/kit/runtime_error.h"

#include <QKeyEvent>

namespace kit {

TPushButton::TPushButton(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                         int height, const std::string& caption, std::function<void()> action)
    : QPushButton(QString::fromStdString(caption), dialog),
      TControl(dialog, this, objectName, row, col, width, height), m_action(std::move(action))
{
    setAutoDefault(false);
    setDefault(false);
    // m_action is read at the time of the click, so a later setAction takes effect without
    // reconnecting.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            runAction(m_action);
    });
}

void TPushButton::setCaption(const std::string& caption)
{
    setText(QString::fromStdString(caption));
}

void TPushButton::keyPressEvent(QKeyEvent* event)
{
    // The focused push button is the one Enter presses.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Accepted even when the button is disabled, so the key does not travel on to the parent.
        event->accept();
        if (isEnabled())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace kit
