#pragma once

#include "platform/kit/control.h"

#include <QGroupBox>

#include <string>

namespace kit {

// A group box given by its top-left and bottom-right corners in control
// units, with a caption (UTF-8) or none. It only frames: it takes no focus
// and holds no controls (the controls inside are the dialog's, created after
// it, and lie above it).
class TGroupBox : public QGroupBox, public TControl {
    Q_OBJECT
public:
    TGroupBox(TDialog* dialog, std::string_view objectName, int top, int left, int bottom,
              int right, const std::string& caption = {});

    [[nodiscard]] bool acceptsFocus() const override { return false; }
};

} // namespace kit
