/*
 * Converts serial line settings in both directions between a Windows DCB and a termios, working
 * only on the two structures and never on a device. One table of rates serves both ways:
 * termiosFromDcb searches it by baud rate, dcbFromTermios by speed code. Errors come back as
 * return values; the thread's last error is not set here.
 */
#include "platform/win/comm_line.h"

#include "platform/win/error.h"

namespace win {

namespace {

struct Speed {
    DWORD baud;
    speed_t code;
};

// A speed_t constant need not equal its rate, so rates are looked up here; one that is not listed,
// such as 14400, makes termiosFromDcb fail.
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speedCode(DWORD baud, speed_t* code)
{
    for (const Speed& s : kSpeeds) {
        if (s.baud == baud) {
            *code = s.code;
            return true;
        }
    }
    return false;
}

} // namespace

DWORD baudOfSpeed(speed_t code)
{
    for (const Speed& s : kSpeeds) {
        if (s.code == code)
            return s.baud;
    }
    return 0;
}

DWORD termiosFromDcb(const DCB& dcb, termios* t)
{
    // Each setting is checked into a local before *t is first written, so an early return cannot
    // leave it half changed.
    speed_t speed;
    if (!speedCode(dcb.BaudRate, &speed))
        return ERROR_INVALID_PARAMETER;
    tcflag_t size;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return ERROR_INVALID_PARAMETER;
    }
    tcflag_t parity;
    switch (dcb.Parity) {
    case NOPARITY: parity = 0; break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
    // Stick parity: PARODD chooses a parity bit always 1 (mark) or always 0.
    case MARKPARITY: parity = PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: parity = PARENB | CMSPAR; break;
    default: return ERROR_INVALID_PARAMETER;
    }
    tcflag_t stop;
    switch (dcb.StopBits) {
    case ONESTOPBIT: stop = 0; break;
    case ONE5STOPBITS:
        // Windows allows one and a half stop bits only with 5 data bits; a
        // UART sends 1.5 stop bits when asked for two at that size.
        if (dcb.ByteSize != 5)
            return ERROR_INVALID_PARAMETER;
        stop = CSTOPB;
        break;
    case TWOSTOPBITS:
        if (dcb.ByteSize == 5)
            return ERROR_INVALID_PARAMETER;
        stop = CSTOPB;
        break;
    default: return ERROR_INVALID_PARAMETER;
    }

    cfmakeraw(t);
    // cfmakeraw does not clear all of these. With IGNPAR off, and PARMRK cleared by cfmakeraw, a
    // byte that fails the parity check reads as a zero byte.
    t->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR);
    if (dcb.fParity && parity != 0)
        t->c_iflag |= INPCK;
    // cfmakeraw has just set CS8; without this clearing, OR-ing in CS7 would still leave 8 data
    // bits.
    t->c_cflag &= ~(kLineControlBits | CRTSCTS);
    t->c_cflag |= size | parity | stop | CLOCAL | CREAD;
    // A blocking read waits for at least one byte, with no timeout.
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
    return ERROR_SUCCESS;
}

DCB dcbFromTermios(const termios& t)
{
    DCB d;
    d.DCBlength = sizeof(DCB);
    d.BaudRate = baudOfSpeed(cfgetospeed(&t));
    d.fBinary = 1;
    // INPCK is set above only together with a parity, so a DCB with fParity 1 and NOPARITY reads
    // back with fParity 0.
    d.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    switch (t.c_cflag & CSIZE) {
    case CS5: d.ByteSize = 5; break;
    case CS6: d.ByteSize = 6; break;
    case CS7: d.ByteSize = 7; break;
    default: d.ByteSize = 8; break;
    }
    // PARENB decides first: PARODD and CMSPAR have no effect without it.
    if (!(t.c_cflag & PARENB))
        d.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        d.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        d.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    if (!(t.c_cflag & CSTOPB))
        d.StopBits = ONESTOPBIT;
    else
        d.StopBits = d.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    d.XonChar = static_cast<char>(t.c_cc[VSTART]);
    d.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return d;
}

} // namespace win
