/*
 * Gives the program its Qt application object and a few small desktop helpers. Font aliases are
 * put in place while the base class is still being constructed, and the translator for Qt's own
 * texts follows. From then on the events Qt delivers pass through notify(), where an escaping
 * exception becomes an error report. The free functions look up the running application
 * themselves.
 */
#include "platform/kit/app.h"

#include "platform/kit/font.h"
#include "platform/kit/runtime_error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <atomic>
#include <exception>

namespace kit {
namespace {
std::atomic<std::uint64_t> g_beeps{0};

// Hands argc back by reference because QApplication keeps that reference for its whole life. Being
// called in the base-class argument list, it runs before any of QApplication's constructor.
int& withFontAliases(int& argc)
{
    installFontAliases();
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(withFontAliases(argc), argv)
{
    setObjectName(QStringLiteral("lumora_application"));
    // The program speaks Brazilian Portuguese whatever the desktop's
    // language, and so do the texts Qt draws for it: the boxes' buttons, the
    // edit fields' context menus.
    auto* translator = new QTranslator(this);
    // If no translation is found, nothing is installed and Qt keeps its built-in texts.
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportRuntimeError(e.what());
    } catch (...) {
        reportRuntimeError("Unknown error");
    }
    // After a report the event counts as not handled.
    return false;
}

void SYSREFRESH()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void giveBackActivation(QWidget* owner)
{
    if (owner == nullptr)
        return;
    QWidget* window = owner->window();
    // A window that is already active is left alone.
    if (window->isVisible() && !window->isActiveWindow())
        window->activateWindow();
}

void beep()
{
    // Counted before the check, so a call without a QApplication counts too.
    ++g_beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::beep();
}

std::uint64_t beepCount()
{
    return g_beeps.load();
}

} // namespace kit
