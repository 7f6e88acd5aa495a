#include "platform/kit/x11_display.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kit::x11 {
namespace {

// Qt's own connection, so the state read is that of the server the windows
// are on.
Display* qtDisplay()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

unsigned int lockMask(Display* display, Lock lock)
{
    // Caps Lock has a fixed modifier bit in X, while Num Lock's depends on the keyboard map and
    // must be looked up; 0 means that no modifier carries it.
    return lock == Lock::Caps ? LockMask : XkbKeysymToModifiers(display, XK_Num_Lock);
}

} // namespace

bool lockOn(Lock lock)
{
    Display* display = qtDisplay();
    if (display == nullptr)
        return false;
    const unsigned int mask = lockMask(display, lock);
    if (mask == 0)
        return false;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    // locked_mods leaves out modifiers that are merely held down.
    return (state.locked_mods & mask) != 0;
}

void setLock(Lock lock, bool on)
{
    Display* display = qtDisplay();
    if (display == nullptr)
        return;
    const unsigned int mask = lockMask(display, lock);
    if (mask == 0)
        return;
    // The first mask selects the bits to change and the second gives their values, so the other
    // locks keep their state.
    XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    // Waits until the server has handled the request, so a following lockOn sees the new state.
    XSync(display, False);
}

bool windowManagerRuns()
{
    Display* display = qtDisplay();
    if (display == nullptr)
        return true; // not X11: the platform maximises
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace kit::x11
