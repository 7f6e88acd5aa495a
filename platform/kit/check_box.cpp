/*
 * Keeps a check box and its bound logical in step: a click stores into the binding before the
 * action runs, and refresh() carries the value the other way.
 */
#include "platform/kit/check_box.h"

#include "platform/kit/dialog.h"
#include "platform/kit/runtime_error.h"
#include "platform/win/codepage.h"

#include <QSignalBlocker>

namespace kit {

TCheckBox::TCheckBox(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                     int height, const std::string& captionOem, Binding<bool> value,
                     std::function<void()> onClick)
    : QCheckBox(QString::fromStdString(win::cp850ToUtf8(captionOem)), dialog),
      TControl(dialog, this, objectName, row, col, width, height), m_value(std::move(value)),
      m_onClick(std::move(onClick))
{
    setUpdate(true);
    refresh();
    // clicked comes from a click, not from setChecked(), so refresh() does not run the action.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        m_value.set(checked);
        if (m_onClick)
            runAction(m_onClick);
    });
}

void TCheckBox::refresh()
{
    // Without a getter get() would give false and clear the box, so its state is left alone.
    if (!m_value)
        return;
    const QSignalBlocker blocker(this);
    setChecked(m_value.get());
}

void TCheckBox::writeBack()
{
    m_value.set(isChecked());
}

} // namespace kit
