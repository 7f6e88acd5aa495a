/*
 * Checks the conversions between Windows-1252, code page 850 and UTF-8 from two sides. Bytes that
 * the system's iconv can convert go through both iconv and the win functions, and the results must
 * agree; that half sits in a fixture which skips when iconv lacks the code pages. Where iconv has
 * no answer, literal bytes state the expected result: replacement characters in code page 850,
 * undefined bytes, and malformed UTF-8. The tests share no state, so their order does not matter.
 */
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace {

// One character through the system's iconv; nullopt when the target code
// page has no such character.
std::optional<std::string> viaIconv(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string src(in);
    // Sixteen bytes are ample for one character. iconv lowers outLeft by what it writes, so for
    // 0xE1 to UTF-8 it drops from 16 to 14 and the resize below keeps 2 bytes.
    std::string dst(16, '\0');
    char* inPtr = src.data();
    size_t inLeft = src.size();
    char* outPtr = dst.data();
    size_t outLeft = dst.size();
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    dst.resize(dst.size() - outLeft);
    return dst;
}

bool iconvKnows(const char* name)
{
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a missing module is not taken
        // for a wrong conversion.
        if (!iconvKnows("CP1252") || !iconvKnows("CP850"))
            GTEST_SKIP()
                << "the system's iconv lacks CP1252 or CP850 (package locales / gconv modules)";
    }
};

TEST_F(CodePageTest, SharedCharactersMatchIconv)
{
    // Counted so that an iconv which refuses everything cannot let the loop pass without a
    // comparison.
    int shared = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string ansi(1, static_cast<char>(b));
        const auto oem = viaIconv("CP850", "CP1252", ansi);
        if (!oem)
            continue; // not in both code pages: see the fallback test
        ++shared;
        SCOPED_TRACE("Windows-1252 byte " + std::to_string(b));
        EXPECT_EQ(win::ansiToOem(ansi), *oem);
        char buf[2] = {static_cast<char>(b), '\0'};
        // Byte 0 is the terminator for the C string form: buf would read as empty while iconv's
        // answer is one NUL byte.
        if (b != 0) {
            EXPECT_TRUE(win::CharToOemA(buf, buf));
            EXPECT_EQ(std::string(buf), *oem);
        }
    }
    // 128 ASCII, 96 Latin-1 and ƒ.
    EXPECT_EQ(shared, 225);
}

TEST_F(CodePageTest, Utf8ConversionsMatchIconv)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string one(1, static_cast<char>(b));
        if (const auto u = viaIconv("UTF-8", "CP850", one)) {
            EXPECT_EQ(win::cp850ToUtf8(one), *u);
        }
        if (const auto u = viaIconv("UTF-8", "CP1252", one)) {
            EXPECT_EQ(win::cp1252ToUtf8(one), *u);
            bool ok = false;
            EXPECT_EQ(win::utf8ToCp1252(*u, &ok), one);
            EXPECT_TRUE(ok);
        }
    }
}

// These 31 bytes and the 225 shared ones make up all 256. One byte must come out for one byte in,
// so the ellipsis becomes a single dot and the OE ligature a single O.
TEST(CodePage, CharactersCodePage850LacksGetTheClosest)
{
    struct Case {
        std::string_view name;
        unsigned char ansi;
        char oem;
    };
    const Case cases[] = {
        {"euro sign", 0x80, 'E'},
        {"low single quote", 0x82, ','},
        {"low double quote", 0x84, '"'},
        {"ellipsis", 0x85, '.'},
        {"dagger", 0x86, '+'},
        {"double dagger", 0x87, '+'},
        {"circumflex", 0x88, '^'},
        {"per mille", 0x89, '%'},
        {"S caron", 0x8A, 'S'},
        {"single left angle quote", 0x8B, '<'},
        {"OE ligature", 0x8C, 'O'},
        {"Z caron", 0x8E, 'Z'},
        {"left single quote", 0x91, '\''},
        {"right single quote", 0x92, '\''},
        {"left double quote", 0x93, '"'},
        {"right double quote", 0x94, '"'},
        {"bullet becomes middle dot", 0x95, static_cast<char>(0xFA)},
        {"en dash", 0x96, '-'},
        {"em dash", 0x97, '-'},
        {"small tilde", 0x98, '~'},
        {"trade mark", 0x99, '?'},
        {"s caron", 0x9A, 's'},
        {"single right angle quote", 0x9B, '>'},
        {"oe ligature", 0x9C, 'o'},
        {"z caron", 0x9E, 'z'},
        {"Y diaeresis", 0x9F, 'Y'},
        {"undefined 0x81", 0x81, '?'},
        {"undefined 0x8D", 0x8D, '?'},
        {"undefined 0x8F", 0x8F, '?'},
        {"undefined 0x90", 0x90, '?'},
        {"undefined 0x9D", 0x9D, '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::ansiToOem(std::string(1, static_cast<char>(c.ansi))), std::string(1, c.oem));
    }
}

TEST(CodePage, ConversionKeepsLengthAndConvertsInPlace)
{
    // "Horário ÃÇÁ" in Windows-1252 with a NUL inside: the string form converts every byte.
    const std::string ansi("Hor\xE1rio \xC3\xC7\xC1\0x", 13);
    const std::string oem = win::ansiToOem(ansi);
    // The length 13 is given by hand above because a string built from the bare literal would stop
    // at the NUL, after 11 bytes.
    ASSERT_EQ(oem.size(), ansi.size());
    // 0xC3 becomes 0xC7, and 0xC7 itself becomes 0x80, so a byte converted twice would show here.
    EXPECT_EQ(oem, std::string("Hor\xA0rio \xC7\x80\xB5\0x", 13));

    char buf[] = "Hor\xE1rio";
    EXPECT_TRUE(win::CharToOemA(buf, buf));
    EXPECT_STREQ(buf, "Hor\xA0rio");
    EXPECT_FALSE(win::CharToOemA(nullptr, buf));
}

TEST(CodePage, UndefinedWindows1252BytesComeBackUnchanged)
{
    // iconv rejects these five, so the comparison with it passes them over;
    // a text stored with them must not lose them on its way through a screen.
    for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = win::cp1252ToUtf8(one);
        // U+0080 to U+00BF encode as 0xC2 followed by the same byte value, so 0x81 becomes C2 81.
        EXPECT_EQ(utf8, std::string({static_cast<char>(0xC2), static_cast<char>(b)}));
        bool ok = false;
        EXPECT_EQ(win::utf8ToCp1252(utf8, &ok), one);
        EXPECT_TRUE(ok);
    }
}

TEST(CodePage, Utf8ToCp1252ReportsWhatItCannotKeep)
{
    struct Case {
        std::string_view name;
        std::string utf8;
        std::string ansi;
        bool ok;
    };
    // A well-formed character without a counterpart gives one question mark whatever its length:
    // the four bytes of U+1F600 become one. Malformed input gives one per byte, so C0 AF becomes
    // two and ED A0 80 three.
    const Case cases[] = {
        {"plain", "Hor\u00E1rio \u20AC", "Hor\xE1rio \x80", true},
        {"character Windows-1252 lacks", "a\u0101b", "a?b", false},
        {"character beyond the BMP", "x\U0001F600", "x?", false},
        {"lone continuation byte",
         "a\x80"
         "b",
         "a?b", false},
        {"cut-short sequence at the end", "a\xC3", "a?", false},
        {"overlong encoding", "\xC0\xAF", "??", false},
        {"encoded surrogate", "\xED\xA0\x80", "???", false},
        {"empty", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that does not write ok fails the
        // case.
        bool ok = !c.ok;
        EXPECT_EQ(win::utf8ToCp1252(c.utf8, &ok), c.ansi);
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_EQ(win::utf8ToCp1252("\u00E7"), "\xE7"); // ok pointer optional
}

} // namespace
