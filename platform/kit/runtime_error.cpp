/*
 * Catches what an action throws and turns it into a log entry and a stop box. runAction passes the
 * description to reportRuntimeError, which logs first and shows the box second; neither lets an
 * exception out.
 */
#include "platform/kit/runtime_error.h"

#include "platform/kit/msg_box.h"

#include <QDateTime>

#include <cstdio>
#include <exception>
#include <fstream>

namespace kit {

std::string errorLogEntry(const std::string& description, const std::string& dateTime)
{
    return "Date and time: " + dateTime + "\nError description: " + description + "\n\n";
}

void reportRuntimeError(const std::string& description) noexcept
{
    try {
        const std::string when = QDateTime::currentDateTime()
                                     .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                     .toStdString();
        {
            // The inner block closes the file before the box opens, so the entry is already
            // written while the box waits for the operator.
            std::ofstream log(kErrorLogName, std::ios::app | std::ios::binary);
            if (log)
                log << errorLogEntry(description, when);
        }
        MSGSTOP(description, kErrorTitle);
    } catch (...) {
        // Reporting must not fail in turn; the description still reaches
        // whoever started the program.
        std::fprintf(stderr, "%s\n", description.c_str());
    }
}

bool runAction(const std::function<void()>& action) noexcept
{
    // An empty action counts as a normal end.
    if (!action)
        return true;
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        reportRuntimeError(e.what());
    } catch (...) {
        reportRuntimeError("Unknown error");
    }
    return false;
}

} // namespace kit
