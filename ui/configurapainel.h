#pragma once

#include <string>

namespace kit {
class TDialog;
} // namespace kit

// The set-up dialog: the operator edits configuration record 1 (the table
// CFG): the panel sizes, the command letters, the serial port digit, the
// panels' TCP/IP address and port, and whether the panels are reached through
// the serial port or over TCP/IP. The dialog edits a working copy of the
// record; "Confirmar" writes all 13 fields back and commits, "Sair" and the
// close box write nothing. No value is validated: every mask lets through
// only what its field can hold. What it stores takes effect the next time a
// screen that sends reads the record.
namespace ui {

// The state of one opening of the dialog; CONFIGURAPAINEL owns it. The
// working copy CVAR01 .. CVAR13 is the record's fields in their order. Texts
// hold the stored bytes (Windows-1252, blank-padded to the field's width), so
// that a field the operator does not touch is written back as it stood.
// WCOM and WTCP enable the serial and the TCP/IP part of the dialog; they
// always equal the states of the two check boxes. The dialog is null before
// it is built and after it has ended.
struct ConfiguraPainelContext {
    double CVAR01 = 0;   // BytesPnl: total bytes of a panel
    std::string CVAR02;  // portacom: the digit of the serial port
    double CVAR03 = 0;   // qtdlinha: number of lines
    double CVAR04 = 0;   // tambytes: page width in characters
    std::string CVAR05;  // finalcod: end code
    std::string CVAR06;  // velocidR: speed letter for "fast"
    std::string CVAR07;  // velocidM: speed letter for "medium"
    std::string CVAR08;  // velocidL: speed letter for "slow"
    std::string CVAR09;  // pausacod: pause letter
    std::string CVAR10;  // endTCPIP: the panels' IPv4 address, 15 characters
    double CVAR11 = 0;   // nPortaIP: the panels' TCP port
    bool CVAR12 = false; // vaicomm: true sends through the serial port
    bool CVAR13 = false; // vaiTCPIP: state of the TCP/IP check box
    bool WCOM = false;
    bool WTCP = false;
    kit::TDialog* OCONFIGURAPAINEL = nullptr;
};

// Runs the set-up dialog modally, owned by the main window, and returns when
// it has ended and every table is closed. A configuration table that cannot
// be opened, or that holds no record 1, gets a stop box naming the file and
// the reason instead, and nothing opens or is written.
void CONFIGURAPAINEL();

} // namespace ui
