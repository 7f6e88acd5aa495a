#pragma once

#include "ui/named_values.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class TDialog;
class TLabel;
class TMeter;
} // namespace kit

// Shared routines that any screen may call: a progress dialog around a piece
// of work, an index build that reports to it, a blue stripe painting of the
// main window, named values made from a record, the layout of a taxpayer
// number and the list of this machine's printers.
namespace ui {

// A piece of work for PMETER's dialog: its meter, its label, the dialog, and
// the end flag, which the work may set to stop itself early (BUILDINDEX
// stops when it is set).
using MeterAction =
    std::function<void(kit::TMeter& meter, kit::TLabel& label, kit::TDialog& dialog, bool& end)>;

inline constexpr std::string_view kMeterMessage = "Processando...";
inline constexpr std::string_view kMeterTitle = " Aguarde";

// A modal progress dialog, 345 x 125 pixels, centred, without a frame: the
// message above a meter of total 10 with its percentage. Once the dialog has
// painted itself, it runs `action` (none: nothing to do); when the action
// returns, the end flag is set and the dialog closes. Until then the dialog
// refuses to close. Texts are UTF-8; a message or title of the wrong kind
// takes its default. Always false.
bool PMETER(const MeterAction& action = {}, const Value& message = {}, const Value& title = {});

// PMETER's action that builds an order on the current table: the order
// named by the named value XTAG, in the index file named by INDICE, on the
// key VARIAVEL (a field name), ascending, over every record. The meter counts
// the records, deleted ones too, and shows each record number as the build
// passes it; the window messages waiting then are handled, and the build goes
// on only while the end flag is false. A build that fails is reported in the
// kit's run-time error box.
void BUILDINDEX(kit::TMeter& meter, kit::TLabel& label, kit::TDialog& dialog, bool& end);

// Paints the main window's client area in stripes 3 pixels high from the top
// down, across the whole width: stripe k (from 1) red 0, green 2, blue
// 251 - k, and blue 0 from stripe 252 on. The one or two rows that do not
// make a whole stripe stay as they are. Nothing without a main window.
void FILLBLUE();

// Makes a named value for each field of the current table, in field order:
// F_PRE (a text; else "") followed by the first nine characters of the
// field's name, holding the field's value. With F_NEW true (a logical; else
// false) the values are the empty ones of a new record (blanks of the field's
// width, 0, false, the empty date) and the table stays on its record.
// Nothing without a current table. Always true.
bool PCRIA(const Value& F_PRE = {}, const Value& F_NEW = {});

// The layout of a taxpayer number stored into the named value VVAR: with
// exactly 14 digits the company layout "99.999.999/9999-99", otherwise the
// individual one "999.999.999-99" and four blanks (digits past the eleventh
// dropped, missing ones absent). The digits are VCPF's own, every other
// character dropped; an empty VCPF (a blank text, 0, or a value of another
// kind) counts as eleven zeros, and a number other than 0 gives the digits of
// its whole part. A VVAR that is no text, or a blank one, stores nothing.
// Always true.
bool PCPFCGC(const Value& VCPF, const Value& VVAR);

// This machine's printers from the profile's "Devices" section, once per
// port; the open table PRN (IMPRES, PORTAW, PORTAD) is emptied and gets one
// record per port: the printer, the printer with "," and its whole profile
// value, and the printer with "\" and the port in capitals. A printer with no
// port is left out. Texts are Windows-1252. Failures of PRN are reported in
// the kit's run-time error box; the list is given all the same.
std::vector<std::string> GPRINTER();

} // namespace ui
