#include "tests/support/gui_server_image.h"

#include <QPixmap>
#include <QWidget>

// After Qt: the X11 headers define macros (None, Bool, Status) that clash
// with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testgui {
namespace {

QRect areaInWindow(const QWidget& widget)
{
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

// A window that is not on the screen answers XGetImage with an error, which
// Xlib's own handler would end the process for.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

QImage serverImage(const QWidget& widget)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const QRect area = areaInWindow(widget);
    const auto previous = XSetErrorHandler(ignoreError);
    XImage* shot = XGetImage(display, static_cast<Window>(widget.window()->winId()), area.x(),
                             area.y(), static_cast<unsigned>(area.width()),
                             static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    QImage image;
    if (shot != nullptr) {
        image = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                // The test servers are TrueColor at depth 24: 0xRRGGBB.
                image.setPixel(x, y,
                               static_cast<QRgb>(XGetPixel(shot, x, y) & 0xFFFFFFu) | 0xFF000000u);
            }
        }
        XDestroyImage(shot);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return image;
}

QImage renderedImage(const QWidget& widget)
{
    return widget.window()
        ->grab(areaInWindow(widget))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace testgui
