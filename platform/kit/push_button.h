#pragma once

#include "platform/kit/control.h"

#include <QPushButton>

#include <functional>
#include <string>

namespace kit {

// A push button: caption (UTF-8), place and size in control units, an action
// run through the kit's run-time error handling (runAction) on a click, on
// Space or on Enter while it has the focus. Never a default button. A
// cancel-type button (setCancel) acts on a mouse click without the
// validation of the control being left (dialog.h).
class TPushButton : public QPushButton, public TControl {
    Q_OBJECT
public:
    TPushButton(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                int height, const std::string& caption, std::function<void()> action = {});

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setCaption(const std::string& caption);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_action;
};

} // namespace kit
