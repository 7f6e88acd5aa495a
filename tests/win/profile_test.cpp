#include "platform/win/profile.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// No CUPS server can run here with printers of our choosing, so the section
// these tests read comes from a source the test installs; the last test reads
// CUPS itself.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::setProfileSource([] {
            return win::ProfileSection{{"Laser Fiscal", "winspool,Ne00:,Ne01:"},
                                       {"Etiquetas", "winspool,LPT1:"}};
        });
    }
    void TearDown() override { win::setProfileSource({}); }

    // The call with a buffer of `size` characters: the result and the whole
    // buffer, one guard byte after it.
    struct Read {
        win::DWORD result = 0;
        std::string buffer;
    };
    static Read read(const char* section, const char* entry, const char* def, win::DWORD size)
    {
        std::string buffer(size + 1, 'x');
        const win::DWORD result = win::GetProfileStringA(section, entry, def, buffer.data(), size);
        EXPECT_EQ(buffer.back(), 'x') << "nothing is written past the buffer";
        return {result, buffer};
    }
};

TEST_F(Profile, ListsAndValuesAsWindowsCopiesThem)
{
    using namespace std::string_literals;
    struct Case {
        std::string_view name;
        const char* section;
        const char* entry;
        const char* def;
        win::DWORD size;
        win::DWORD result;
        std::string bytes; // the buffer's start, the NULs that end it included
    };
    const Case cases[] = {
        {"entry names", "Devices", nullptr, "", 100, 23, "Laser Fiscal\0Etiquetas\0\0"s},
        {"section found in any case", "DEVICES", nullptr, "", 100, 23,
         "Laser Fiscal\0Etiquetas\0\0"s},
        {"entry list cut to the buffer", "Devices", nullptr, "", 10, 8, "Laser Fi\0\0"s},
        {"section names", nullptr, nullptr, "", 100, 8, "Devices\0\0"s},
        {"another section", "Windows", nullptr, "", 100, 0, "\0\0"s},
        {"a value", "Devices", "Laser Fiscal", "", 100, 20, "winspool,Ne00:,Ne01:\0"s},
        {"entry found in any case", "devices", "ETIQUETAS", "", 100, 14, "winspool,LPT1:\0"s},
        {"a value cut to the buffer", "Devices", "Etiquetas", "", 9, 8, "winspool\0"s},
        {"the default without its trailing blanks", "Devices", "Matricial", "nada  ", 100, 4,
         "nada\0"s},
        {"no default", "Devices", "Matricial", nullptr, 100, 0, "\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.section, c.entry, c.def, c.size);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.buffer.substr(0, c.bytes.size()), c.bytes);
    }
}

TEST_F(Profile, NoBufferCopiesNothing)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(win::GetProfileStringA("Devices", nullptr, "", nullptr, 100), 0u);
    EXPECT_EQ(win::GetProfileStringA("Devices", nullptr, "", buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(ProfileFromCups, WithNoCupsServerTheDevicesSectionIsEmpty)
{
    // A server address where nothing can listen: the machine's own CUPS, if
    // one ran, must not answer this test.
    const std::string socket =
        (std::filesystem::temp_directory_path() / "lumora-no-cups-here" / "cups.sock").string();
    ASSERT_FALSE(std::filesystem::exists(socket));
    ASSERT_EQ(::setenv("CUPS_SERVER", socket.c_str(), 1), 0);
    EXPECT_TRUE(win::cupsDevices().empty());
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(win::GetProfileStringA("Devices", nullptr, "", buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
    EXPECT_EQ(win::GetProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer), 0u)
        << "no section holds entries";
}

} // namespace
