// The translation of a DCB's line settings into a terminal's termios, checked
// on its own: this kernel's pseudo-terminals keep 8 data bits without parity,
// so a device cannot show whether odd parity came out as odd.

#include "platform/win/comm_line.h"
#include "platform/win/error.h"

#include <gtest/gtest.h>

#include <string_view>

#include <termios.h>

namespace {

// A terminal as a program found it: cooked, echoing, with flow control and
// the line bits of another setting, so that every bit the translation owns
// has to be set or cleared by it.
termios cookedTerminal()
{
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | INPCK | IGNPAR | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    // CSIZE is a field and not a flag: going from CS7 to CS5 means clearing the whole mask, or the
    // old bits would remain. CREAD and CLOCAL are absent, so finding them afterwards shows that
    // they were set.
    t.c_cflag = CS7 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    // Both differ from the 1 and 0 expected later, so the translation has to write them.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 5;
    // No case asks for 38400, so a speed left unwritten shows up.
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// Builds the input for termiosFromDcb from the fields the cases vary; the others keep what DCB's
// own initialisation gives them.
win::DCB dcbOf(win::DWORD baud, win::BYTE byteSize, win::BYTE parity, win::BYTE stopBits,
               bool checkParity = false)
{
    win::DCB d;
    d.DCBlength = 28;
    d.BaudRate = baud;
    d.ByteSize = byteSize;
    d.Parity = parity;
    d.StopBits = stopBits;
    d.fParity = checkParity ? 1 : 0;
    return d;
}

// DCB values as Windows defines them. Parity: 0 none, 1 odd, 2 even, 3 mark,
// 4 space. StopBits: 0 one, 1 one and a half, 2 two.
TEST(CommLine, EachSettingGivesItsTerminalBits)
{
    struct Case {
        std::string_view name;
        win::DWORD baud;
        win::BYTE byteSize;
        win::BYTE parity;
        win::BYTE stopBits;
        bool checkParity;
        speed_t speed;
        tcflag_t lineBits; // c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)
        bool inputCheck;   // INPCK
    };
    // CSTOPB is a single bit, so it stands for two stop bits at six to eight data bits and for one
    // and a half at five. CMSPAR makes the parity bit constant: with PARODD it is mark, without it
    // space.
    const Case cases[] = {
        {"panel line 1200 8N1", 1200, 8, 0, 0, false, B1200, CS8, false},
        {"odd is odd, not even", 9600, 8, 1, 0, false, B9600, CS8 | PARENB | PARODD, false},
        {"even is even, not odd", 9600, 8, 2, 0, false, B9600, CS8 | PARENB, false},
        {"mark", 2400, 8, 3, 0, false, B2400, CS8 | PARENB | CMSPAR | PARODD, false},
        {"space", 2400, 8, 4, 0, false, B2400, CS8 | PARENB | CMSPAR, false},
        {"seven bits, even, two stop bits", 4800, 7, 2, 2, false, B4800, CS7 | PARENB | CSTOPB,
         false},
        {"six bits", 300, 6, 0, 0, false, B300, CS6, false},
        {"five bits, one and a half stop bits", 110, 5, 0, 1, false, B110, CS5 | CSTOPB, false},
        {"odd with the input check", 19200, 8, 1, 0, true, B19200, CS8 | PARENB | PARODD, true},
        {"no parity: nothing to check", 19200, 8, 0, 0, true, B19200, CS8, false},
        {"fast", 115200, 8, 0, 2, false, B115200, CS8 | CSTOPB, false},
        {"slowest", 50, 8, 0, 0, false, B50, CS8, false},
        {"fastest", 4000000, 8, 0, 0, false, B4000000, CS8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios t = cookedTerminal();
        // A result of 0 is success. The assertion ends the whole test on failure, since the checks
        // below would otherwise examine a terminal that was not translated.
        ASSERT_EQ(
            win::termiosFromDcb(dcbOf(c.baud, c.byteSize, c.parity, c.stopBits, c.checkParity), &t),
            0u);
        // Comparing the masked group for equality also catches bits left over from the starting
        // terminal, such as CMSPAR on an 8N1 line.
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.lineBits);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.inputCheck);
        // A raw line that receives, without flow control or modem control.
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | IGNPAR | BRKINT), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);

        // Read back, the terminal gives the same settings.
        const win::DCB back = win::dcbFromTermios(t);
        EXPECT_EQ(back.DCBlength, 28u);
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.ByteSize, c.byteSize);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stopBits);
        // Compared with inputCheck and not with checkParity: the case without parity asks for the
        // check, gets no INPCK, and so reads back as 0.
        EXPECT_EQ(back.fParity, c.inputCheck ? 1u : 0u);
        EXPECT_EQ(back.fBinary, 1u);
    }
}

// The settings have to be judged as a whole before the termios is written, since a field stored
// ahead of the refusal would show in the comparison.
TEST(CommLine, SettingsNoLineHasAreRefusedAndChangeNothing)
{
    struct Case {
        std::string_view name;
        win::DWORD baud;
        win::BYTE byteSize;
        win::BYTE parity;
        win::BYTE stopBits;
    };
    // The last two cases use values that are valid by themselves; it is the pairing of stop bits
    // with data bits that is refused.
    const Case cases[] = {
        {"a rate without a terminal speed", 14400, 8, 0, 0},
        {"rate zero", 0, 8, 0, 0},
        {"four data bits", 9600, 4, 0, 0},
        {"nine data bits", 9600, 9, 0, 0},
        {"parity five", 9600, 8, 5, 0},
        {"stop bits three", 9600, 8, 0, 3},
        {"one and a half stop bits at eight bits", 9600, 8, 0, 1},
        {"two stop bits at five bits", 9600, 5, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios t = cookedTerminal();
        const termios before = t;
        EXPECT_EQ(win::termiosFromDcb(dcbOf(c.baud, c.byteSize, c.parity, c.stopBits), &t),
                  87u); // invalid parameter
        EXPECT_EQ(t.c_iflag, before.c_iflag);
        EXPECT_EQ(t.c_oflag, before.c_oflag);
        EXPECT_EQ(t.c_cflag, before.c_cflag);
        EXPECT_EQ(t.c_lflag, before.c_lflag);
        EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
    }
}

// Starts from hand-made terminals, so an error made alike in both translations cannot cancel
// itself out as it could in a round trip.
TEST(CommLine, ATerminalReadsAsTheDcbItStandsFor)
{
    struct Case {
        std::string_view name;
        tcflag_t cflag;
        speed_t speed;
        win::DWORD baud;
        win::BYTE byteSize;
        win::BYTE parity;
        win::BYTE stopBits;
    };
    // B0 reads as rate 0, which termiosFromDcb refuses, so that DCB cannot be written back as it
    // stands.
    const Case cases[] = {
        {"8N1", CS8, B9600, 9600, 8, 0, 0},
        {"7O2", CS7 | PARENB | PARODD | CSTOPB, B1200, 1200, 7, 1, 2},
        {"7E1", CS7 | PARENB, B1200, 1200, 7, 2, 0},
        {"mark", CS8 | PARENB | PARODD | CMSPAR, B2400, 2400, 8, 3, 0},
        {"space", CS8 | PARENB | CMSPAR, B2400, 2400, 8, 4, 0},
        {"two stop bits at five read as one and a half", CS5 | CSTOPB, B110, 110, 5, 0, 1},
        {"a speed without a rate", CS8, B0, 0, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios t{};
        t.c_cflag = c.cflag | CREAD | CLOCAL;
        // The two characters must reach the DCB even though flow control is off in this terminal.
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
        cfsetospeed(&t, c.speed);
        const win::DCB d = win::dcbFromTermios(t);
        EXPECT_EQ(d.BaudRate, c.baud);
        EXPECT_EQ(d.ByteSize, c.byteSize);
        EXPECT_EQ(d.Parity, c.parity);
        EXPECT_EQ(d.StopBits, c.stopBits);
        EXPECT_EQ(d.XonChar, 0x11);
        EXPECT_EQ(d.XoffChar, 0x13);
    }
}

} // namespace
