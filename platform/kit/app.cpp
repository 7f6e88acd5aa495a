#include "platform/kit/app.h"

#include <QApplication>
#include <QCoreApplication>

#include <atomic>

namespace kit {
namespace {
std::atomic<std::uint64_t> g_beeps{0};
}

void SYSREFRESH()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void beep()
{
    ++g_beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::beep();
}

std::uint64_t beepCount()
{
    return g_beeps.load();
}

}  // namespace kit
