#pragma once

#include <QApplication>

#include <cstdint>

class QWidget;

// Small application-wide services of the kit.
namespace kit {

// The program's application object. It loads the kit's font aliases before
// Qt reads the fonts, and it is the last guard of the run-time error rule: an
// error that escapes an event handler the kit did not wrap is reported like
// one that escapes an operator action (stop box, "Error.log"), and the event
// loop goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Lets the window messages that are waiting run now (repaints, posted
// events, input), then returns. Used inside long operations so the screen
// stays current.
void SYSREFRESH();

// Makes `owner`'s window the active one again after a modal window it owned
// has closed. A window manager would do it; without one X hands the focus to
// the root window and the keyboard reaches no window of the program until
// the operator clicks one. Nothing happens for no owner or a hidden one.
void giveBackActivation(QWidget* owner);

// The default beep of the system.
void beep();
// How many times beep() has sounded in this process; a beep cannot be heard
// on a test's X server, so tests count them.
[[nodiscard]] std::uint64_t beepCount();

} // namespace kit
