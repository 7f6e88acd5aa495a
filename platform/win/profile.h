#pragma once

// The Windows profile (the user's WIN.INI) as the program reads it. Only the
// section "Devices" holds anything: one entry per printer of this machine,
// named after the printer, its value "winspool," followed by the printer's
// port. The printers come from CUPS: each destination, with its device as the
// port. With no CUPS server running, the section is empty.
//
// Texts are Windows-1252, as the ANSI calls of Windows give them.

#include "platform/win/types.h"

#include <functional>
#include <string>
#include <vector>

namespace win {

// Copies from the profile into `buffer` (`size` characters), as Windows does:
// - `section` null: the names of the sections that hold entries;
// - `entry` null: the names of the section's entries;
// - otherwise the entry's value, or `defaultValue` without its trailing
//   blanks (null: "") when the section has no such entry.
// A list gives each name followed by a NUL, then one more NUL. Sections and
// entries are found without regard to case. The result is the number of
// characters copied, the final NUL not counted. A list that does not fit is
// cut, ends in two NULs and gives size - 2; a value that does not fit is cut,
// ends in a NUL and gives size - 1. A null buffer or a size of 0 copies
// nothing and gives 0.
DWORD GetProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR defaultValue, LPSTR buffer,
                        DWORD size);

struct ProfileEntry {
    std::string name;
    std::string value;
};
using ProfileSection = std::vector<ProfileEntry>;

// Where the entries of the section "Devices" come from: CUPS (cupsDevices),
// unless a test installs a source of its own to give printers that no CUPS
// server here has; an empty function restores CUPS.
using ProfileSource = std::function<ProfileSection()>;
void setProfileSource(ProfileSource source);

// The section "Devices" as CUPS describes this machine's printers: each
// destination ("name/instance" for an instance), its value "winspool," and
// the destination's device URI. Empty when no CUPS server answers.
[[nodiscard]] ProfileSection cupsDevices();

} // namespace win
