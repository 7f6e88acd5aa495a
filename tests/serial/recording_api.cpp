/*
 * Builds a table of communications functions whose entries write a text of the call into a shared
 * log, then ask one common check whether to fail, and otherwise pass the call on to the real
 * function. Failure rules, call counts and handle lists live in the RecordingApi object, not in
 * the table, so rules set after api() still take effect and two tables from one object share their
 * counts. The object must outlive the tables it gives out and stay at its address, because the
 * entries hold a pointer to it.
 */
#include "tests/serial/recording_api.h"

#include "platform/win/error.h"

#include <string_view>

void RecordingApi::failOn(const std::string& function, int occurrence, win::DWORD error)
{
    // One rule is kept per function name, so a later failOn or failAlways replaces the earlier
    // one. The name must match the text the entry passes to failing(), such as "WriteFile".
    m_failOn[function] = {occurrence, error};
}

void RecordingApi::failAlways(const std::string& function, win::DWORD error)
{
    m_failOn[function] = {0, error};
}

void RecordingApi::stopFailing(const std::string& function)
{
    m_failOn.erase(function);
}

bool RecordingApi::failing(const std::string& function)
{
    // Calls are counted even when no rule exists, so an occurrence is numbered from construction
    // or the last clear(), not from the moment failOn was called.
    const int n = ++m_count[function];
    const auto it = m_failOn.find(function);
    // With failOn("WriteFile", 2, 5) the first call has n = 1 and passes, the second fails with
    // error 5, and the third passes again. A stored 0 skips the comparison, so every call fails.
    if (it == m_failOn.end() || (it->second.first != 0 && it->second.first != n))
        return false;
    win::SetLastError(it->second.second);
    return true;
}

std::string RecordingApi::joined() const
{
    std::string out;
    for (const std::string& c : m_calls) {
        if (!out.empty())
            out += ' ';
        // A written text may itself hold spaces, so the joined string can't always be split back
        // into calls; calls() keeps them apart.
        out += c;
    }
    return out;
}

namespace {
std::string dcbText(const win::DCB* d)
{
    if (d == nullptr)
        return "(null)";
    return "(" + std::to_string(d->BaudRate) + "," + std::to_string(d->ByteSize) + "," +
           std::to_string(d->Parity) + "," + std::to_string(d->StopBits) + ")";
}
} // namespace

win::CommApi RecordingApi::api()
{
    // Each entry captures its own copy of the real table, since this local is gone once api()
    // returns.
    const win::CommApi real = win::realCommApi();
    win::CommApi api;
    api.CreateFileA = [this, real](win::LPCSTR name, win::DWORD access, win::DWORD share,
                                   void* security, win::DWORD disposition, win::DWORD flags,
                                   win::HANDLE templ) {
        m_calls.push_back("CreateFileA(" + std::string(name ? name : "") + "," +
                          std::to_string(access) + "," + std::to_string(share) + "," +
                          (security ? "sec" : "0") + "," + std::to_string(disposition) + "," +
                          std::to_string(flags) + "," + (templ ? "tpl" : "0") + ")");
        // Logging comes before this check, so injected failures are recorded too and nothing runs
        // between setting the last error and returning to the caller.
        if (failing("CreateFileA"))
            return win::INVALID_HANDLE_VALUE;
        const win::HANDLE h =
            real.CreateFileA(name, access, share, security, disposition, flags, templ);
        if (h != win::INVALID_HANDLE_VALUE)
            m_opened.push_back(h);
        return h;
    };
    api.GetCommState = [this, real](win::HANDLE h, win::DCB* d) -> win::BOOL {
        m_calls.push_back("GetCommState");
        if (failing("GetCommState"))
            return win::FALSE;
        return real.GetCommState(h, d);
    };
    api.SetCommState = [this, real](win::HANDLE h, win::DCB* d) -> win::BOOL {
        m_calls.push_back("SetCommState" + dcbText(d));
        if (failing("SetCommState"))
            return win::FALSE;
        // Tested after failing(), so a chosen failure still wins over acceptance of any state.
        if (m_acceptAnyState)
            return win::TRUE;
        return real.SetCommState(h, d);
    };
    api.SetupComm = [this, real](win::HANDLE h, win::DWORD in, win::DWORD out) -> win::BOOL {
        m_calls.push_back("SetupComm(" + std::to_string(in) + "," + std::to_string(out) + ")");
        if (failing("SetupComm"))
            return win::FALSE;
        return real.SetupComm(h, in, out);
    };
    api.SetCommTimeouts = [this, real](win::HANDLE h, win::COMMTIMEOUTS* t) -> win::BOOL {
        m_calls.push_back("SetCommTimeouts(" + std::to_string(t->ReadIntervalTimeout) + "," +
                          std::to_string(t->ReadTotalTimeoutMultiplier) + "," +
                          std::to_string(t->ReadTotalTimeoutConstant) + "," +
                          std::to_string(t->WriteTotalTimeoutMultiplier) + "," +
                          std::to_string(t->WriteTotalTimeoutConstant) + ")");
        if (failing("SetCommTimeouts"))
            return win::FALSE;
        return real.SetCommTimeouts(h, t);
    };
    api.WriteFile = [this, real](win::HANDLE h, win::LPCVOID b, win::DWORD n, win::LPDWORD w,
                                 void* o) -> win::BOOL {
        // The length is given explicitly, so zero bytes in the data are kept in the log. It shows
        // the bytes requested, not how many were written.
        m_calls.push_back("WriteFile(" + std::string(static_cast<const char*>(b), n) + ")");
        if (failing("WriteFile"))
            return win::FALSE;
        return real.WriteFile(h, b, n, w, o);
    };
    api.ReadFile = [this, real](win::HANDLE h, win::LPVOID b, win::DWORD n, win::LPDWORD r,
                                void* o) -> win::BOOL {
        m_calls.push_back("ReadFile(" + std::to_string(n) + ")");
        if (failing("ReadFile"))
            return win::FALSE;
        return real.ReadFile(h, b, n, r, o);
    };
    api.PurgeComm = [this, real](win::HANDLE h, win::DWORD flags) -> win::BOOL {
        m_calls.push_back("PurgeComm(" + std::to_string(flags) + ")");
        if (failing("PurgeComm"))
            return win::FALSE;
        return real.PurgeComm(h, flags);
    };
    api.ClearCommError = [this, real](win::HANDLE h, win::LPDWORD e, win::COMSTAT* s) -> win::BOOL {
        m_calls.push_back("ClearCommError");
        if (failing("ClearCommError"))
            return win::FALSE;
        return real.ClearCommError(h, e, s);
    };
    api.CloseHandle = [this, real](win::HANDLE h) -> win::BOOL {
        m_calls.push_back("CloseHandle");
        // The handle is listed before the failure check, so closed() also holds handles whose
        // close was made to fail and never reached the real function.
        m_closed.push_back(h);
        if (failing("CloseHandle"))
            return win::FALSE;
        const win::BOOL ok = real.CloseHandle(h);
        // A mark of 0 leaves the last error as the real close left it. An injected failure has
        // already returned with its own error.
        if (m_closeMark != 0)
            win::SetLastError(m_closeMark);
        return ok;
    };
    return api;
}
