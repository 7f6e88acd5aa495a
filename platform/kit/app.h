#pragma once

#include <QApplication>

#include <cstdint>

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

// The default beep of the system.
void beep();
// How many times beep() has sounded in this process; a beep cannot be heard
// on a test's X server, so tests count them.
[[nodiscard]] std::uint64_t beepCount();

}  // namespace kit
