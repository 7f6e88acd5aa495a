#pragma once

#include "platform/win/comm.h"

#include <map>
#include <string>
#include <vector>

// A table of the communications functions that records each call and can
// make a chosen call fail, for the failures a real device cannot produce on
// demand. Unless told otherwise each call goes on to the real function.
class RecordingApi {
public:
    // The occurrence-th call (1 = the first) of `function` fails with
    // `error` without reaching the device.
    void failOn(const std::string& function, int occurrence, win::DWORD error);
    // Every call of `function` from now on fails with `error`.
    void failAlways(const std::string& function, win::DWORD error);
    void stopFailing(const std::string& function);
    // SetCommState records and succeeds without touching the device: stands
    // for a device that holds parity and data bits, which this kernel's
    // pseudo-terminals do not.
    void acceptAnyState() { m_acceptAnyState = true; }
    // CloseHandle sets this last error before it closes, so that a test can
    // tell whether an error record was made after the close.
    void markCloses(win::DWORD error) { m_closeMark = error; }

    [[nodiscard]] win::CommApi api();
    // The calls so far, one text each: "SetCommState(1200,8,0,0)".
    [[nodiscard]] const std::vector<std::string>& calls() const { return m_calls; }
    [[nodiscard]] std::string joined() const;
    void clear()
    {
        m_calls.clear();
        m_count.clear();
        m_opened.clear();
        m_closed.clear();
    }
    // The handles CreateFileA gave out, and those passed to CloseHandle.
    [[nodiscard]] const std::vector<win::HANDLE>& opened() const { return m_opened; }
    [[nodiscard]] const std::vector<win::HANDLE>& closed() const { return m_closed; }

private:
    bool failing(const std::string& function);

    std::vector<std::string> m_calls;
    std::map<std::string, int> m_count;
    std::map<std::string, std::pair<int, win::DWORD>> m_failOn; // occurrence 0: always
    bool m_acceptAnyState = false;
    win::DWORD m_closeMark = 0;
    std::vector<win::HANDLE> m_opened;
    std::vector<win::HANDLE> m_closed;
};
