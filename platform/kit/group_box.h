#pragma once

#include "platform/kit/control.h"

#include <QGroupBox>

#include <string>

class QPaintEvent;

namespace kit {

// A group box given by its top-left and bottom-right corners in control
// units, with a caption (UTF-8) or none. It only frames: it takes no focus
// and holds no controls (the controls inside are the dialog's, created after
// it, and lie above it). It draws itself as the screens were made to look: an
// etched frame whose top line runs through the vertical middle of the
// caption's line, broken where the caption stands near its left end; the
// caption's blanks are part of the break. The frame stays inside the given
// rectangle.
class TGroupBox : public QGroupBox, public TControl {
    Q_OBJECT
public:
    TGroupBox(TDialog* dialog, std::string_view objectName, int top, int left, int bottom,
              int right, const std::string& caption = {});

    [[nodiscard]] bool acceptsFocus() const override { return false; }

    // Where the frame's top line and the caption stand, in the box's pixels;
    // the caption's rectangle is empty for a box without one.
    [[nodiscard]] int frameTop() const;
    [[nodiscard]] QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kit
