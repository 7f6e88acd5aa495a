/*
 * Answers the computer-name query from the POSIX host name and hands metric queries to a
 * replaceable callback kept in one process-wide object.
 */
#include "platform/win/system.h"

#include "platform/win/error.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

namespace win {

std::string computerNameFromHost(std::string_view host)
{
    // Without a dot, find gives npos and the whole text stays; "till.local" ends up as "TILL".
    std::string name(host.substr(0, host.find('.')));
    if (name.size() > MAX_COMPUTERNAME_LENGTH) {
        name.resize(MAX_COMPUTERNAME_LENGTH);
    }
    for (char& c : name) {
        // toupper is undefined for negative char values, hence the cast.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    if (buffer == nullptr || size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The last byte stays zero, so a cut-off name is still terminated.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    const std::string name = computerNameFromHost(host);
    // "TILL" needs 5: a *size of 4 fails and becomes 5.
    if (*size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return TRUE;
}

namespace {

SystemMetricsSource& metricsSource()
{
    static SystemMetricsSource source;
    return source;
}

} // namespace

int GetSystemMetrics(int index)
{
    const SystemMetricsSource& source = metricsSource();
    return source ? source(index) : 0;
}

void setSystemMetricsSource(SystemMetricsSource source)
{
    metricsSource() = std::move(source);
}

} // namespace win
