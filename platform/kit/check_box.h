#pragma once

#include "platform/kit/control.h"

#include <QCheckBox>

#include <functional>
#include <string>

namespace kit {

// A check box bound to a logical. Its caption is given in the OEM code page
// (850), as the screens hand it over, and shown as the operator reads it.
// A click (mouse or Space) stores the new state into the binding first, then
// runs the click action through runAction. The dialog's update shows the
// bound value again.
class TCheckBox : public QCheckBox, public TControl {
    Q_OBJECT
public:
    TCheckBox(TDialog* dialog, std::string_view objectName, int row, int col, int width, int height,
              const std::string& captionOem, Binding<bool> value,
              std::function<void()> onClick = {});

    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

    void refresh() override;
    void writeBack() override;

protected:
    // Like a Windows check box, the whole control answers a click, not just
    // the box and its text.
    [[nodiscard]] bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    Binding<bool> m_value;
    std::function<void()> m_onClick;
};

} // namespace kit
