/*
 * Answers profile reads from a list of printers, keeping no entries between calls.
 * GetProfileStringA chooses between section names, entry names and a single value by which
 * arguments are null, gets the entries through sectionEntries, and leaves cutting and termination
 * to copyList or copyValue. The entries come from the installed source if there is one, otherwise
 * from cupsDevices.
 */
#include "platform/win/profile.h"

#include "platform/win/codepage.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace win {
namespace {

constexpr std::string_view kDevices = "Devices";

bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter for Windows-1252 letters above 127, which may be negative as char and are then
    // not valid for toupper.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

ProfileSource& profileSource()
{
    static ProfileSource source;
    return source;
}

// The profile holds the section "Devices" alone.
ProfileSection sectionEntries(std::string_view section)
{
    if (!sameName(section, kDevices))
        return {};
    const ProfileSource& source = profileSource();
    return source ? source() : cupsDevices();
}

// Names, each followed by a NUL, then one more NUL; cut to fit as Windows cuts.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size)
{
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // The extra 1 is the closing NUL, which the result leaves out. Names LP1 and LP2 make 8
    // characters and need a size of 9; with a size of 8 the cut below copies 6, adds two NULs and
    // returns 6.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size > 1)
            buffer[1] = '\0';
        return DWORD(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

DWORD copyValue(std::string_view value, LPSTR buffer, DWORD size)
{
    // GetProfileStringA has already turned away a size of 0, for which size - 1 would wrap round
    // to a huge count.
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return DWORD(n);
}

std::string withoutTrailingBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

} // namespace

DWORD GetProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR defaultValue, LPSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    if (section == nullptr) {
        std::vector<std::string> sections;
        if (!sectionEntries(kDevices).empty())
            sections.emplace_back(kDevices);
        return copyList(sections, buffer, size);
    }
    const ProfileSection entries = sectionEntries(section);
    if (entry == nullptr) {
        std::vector<std::string> names;
        for (const ProfileEntry& e : entries)
            names.push_back(e.name);
        return copyList(names, buffer, size);
    }
    // The first match wins when names differ only in case.
    for (const ProfileEntry& e : entries) {
        if (sameName(e.name, entry))
            return copyValue(e.value, buffer, size);
    }
    return copyValue(withoutTrailingBlanks(defaultValue ? defaultValue : ""), buffer, size);
}

void setProfileSource(ProfileSource source)
{
    profileSource() = std::move(source);
}

ProfileSection cupsDevices()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    ProfileSection section;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        std::string name = dest.name;
        if (dest.instance != nullptr)
            name += std::string("/") + dest.instance;
        // A queue of this machine names its device; a queue that CUPS only
        // forwards to has the printer's address instead.
        const char* device = cupsGetOption("device-uri", dest.num_options, dest.options);
        if (device == nullptr)
            device = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
        // CUPS speaks UTF-8; the profile is read through the ANSI calls.
        section.push_back({utf8ToCp1252(name), "winspool," + utf8ToCp1252(device ? device : "")});
    }
    // The option texts belong to dests, so this must follow the loop, which has copied them into
    // section.
    cupsFreeDests(count, dests);
    return section;
}

} // namespace win
