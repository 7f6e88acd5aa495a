/*
 * Frames an area of a dialog, deriving the width and height TControl takes from the two corners
 * given.
 */
#include "platform/kit/group_box.h"

#include "platform/kit/dialog.h"

namespace kit {

TGroupBox::TGroupBox(TDialog* dialog, std::string_view objectName, int top, int left, int bottom,
                     int right, const std::string& caption)
    : QGroupBox(QString::fromStdString(caption), dialog),
      TControl(dialog, this, objectName, top, left, right - left, bottom - top)
{
}

} // namespace kit
