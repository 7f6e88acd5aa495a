#pragma once

// The translation between a DCB's line settings and a terminal's termios,
// on its own so that it can be checked without a device: a pseudo-terminal
// keeps 8 data bits without parity whatever it is asked.

#include "platform/win/comm.h"

#include <termios.h>

namespace win {

// Turns *t into a raw 8-bit line without echo and without flow control, with
// the DCB's baud rate, byte size, parity, stop bits and input parity check
// (fParity). Returns ERROR_SUCCESS, or ERROR_INVALID_PARAMETER for a DCB that
// names a setting no serial line has (a rate without a terminal speed, a byte
// size other than 5 to 8, an unknown parity or stop-bit value, one and a half
// stop bits at other than 5 data bits, two at 5), leaving *t alone then.
[[nodiscard]] DWORD termiosFromDcb(const DCB& dcb, termios* t);

// The DCB a terminal's settings stand for: DCBlength 28, binary, DTR and RTS
// on, the line settings, XON and XOFF characters; two stop bits at 5 data
// bits read as one and a half. A speed without a baud rate gives 0.
[[nodiscard]] DCB dcbFromTermios(const termios& t);

// The line bits of c_cflag that the two functions above translate.
inline constexpr tcflag_t kLineControlBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// The baud rate of a terminal speed code, 0 for one without.
[[nodiscard]] DWORD baudOfSpeed(speed_t code);

} // namespace win
