#pragma once

#include <optional>
#include <string>

// The two transmissions: each carries one text (a panel frame, the
// date-and-time command or the clear command) to the panels, tells the
// operator how it went in an information box, and leaves nothing open.
// Neither reads anything back, and both always return true: only the boxes
// say whether the text went out.
//
// The report flag asks for the byte-count box when it is exactly "S"; any
// other text or no flag sends without it. Failure boxes come whatever the
// flag says.
namespace lnk {

// Sends CMENSA through the serial port CPORTA ("COM1"), one driver write per
// character, at 1200 baud, 8 data bits, no parity, 1 stop bit. The byte-count
// box shows CQTDE, the count the caller gives, not what reached the port. The
// port stays open until the operator closes that box.
bool COMUNICAPAINEL(const std::string& CPORTA, const std::string& CMENSA, long CQTDE,
                    std::optional<std::string> CRETORNO = std::nullopt);

// Sends XLINHA over one TCP connection to the address (endTCPIP, without its
// surrounding blanks) and port (nPortaIP) of the record current in the table
// open as CFG; with no such table the address is blank and the connection
// fails. After a successful send it waits the 4-second pause with the
// connection open, then shows the byte-count box when asked; a failed
// connection or send shows its box at once and closes without a pause.
bool COMUNICAPAINELTCPIP(const std::string& XLINHA,
                         std::optional<std::string> XRETORNO = std::nullopt);

// The text of a byte-count box: the count right-aligned in four characters
// ("****" when it does not fit), then " bytes Transmitidos   ".
[[nodiscard]] std::string byteCountText(long count);

} // namespace lnk
