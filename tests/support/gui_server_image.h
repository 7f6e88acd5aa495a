#pragma once

#include <QImage>

class QWidget;

// What the X server itself shows of a widget at this moment, read over a
// connection of the test's own. Qt's connection may still hold drawing it has
// not sent; the test's connection sees only what the server has drawn, so a
// widget that is painted late shows its old look here.
namespace testgui {

// The widget's area of its top-level window, in RGB32; a null image when the
// server cannot be reached or the window is not on it.
[[nodiscard]] QImage serverImage(const QWidget& widget);

// The same area as Qt renders the top-level window now, for comparison.
[[nodiscard]] QImage renderedImage(const QWidget& widget);

} // namespace testgui
