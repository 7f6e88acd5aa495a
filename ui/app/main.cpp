#include "ui/lmr.h"

#include "platform/kit/app.h"

#include <csignal>

int main(int /*argc*/, char** argv)
{
    // A write to a pipe or a connection whose reader has gone (standard
    // output under a launcher that quit, a panel that hung up) fails with
    // EPIPE; it must never end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // The program reads no command-line argument: Qt gets the program's name
    // alone, so that no option of Qt's own changes it either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    kit::TApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("lumora"));
    QApplication::setDesktopFileName(QStringLiteral("org.lumora.Lumora"));
    ui::MAIN();
    return 0;
}
