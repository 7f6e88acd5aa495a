#pragma once

// The send context: the values a screen that sends takes from configuration
// record 1 when it opens, and keeps unchanged while it is open. The frame
// builder reads the page width, the end code and the speed letters; the
// serial transmission gets the port name.

#include "store/data_files.h"

#include <string>

namespace dbf {
class Table;
} // namespace dbf

// The panel link's namespace is lnk: "link" is the POSIX function link(),
// which <unistd.h> declares at global scope and the standard headers pull in.
namespace lnk {

struct SendContext {
    std::string CPORTACOM = "COM1"; // "COM" + portacom as stored (a blank digit gives "COM ")
    long CTAMBYTES = 12;            // page width in characters; 0 or less makes no pages
    std::string CFINALCOD = "F";    // end code, one character, not trimmed
    std::string CVELOCIDR = "R";    // speed letters for the selectors R, M, L: the fields
    std::string CVELOCIDM = "M";    // without surrounding blanks, so a blank field gives
    std::string CVELOCIDL = "L";    // no letter at all
};

// The send context of the record `cfg` stands on (past the end: every field
// empty, so "COM ", 0, " " and no speed letters).
[[nodiscard]] SendContext sendContextFromRecord(const dbf::Table& cfg);

// What a screen that sends does when it opens: ABREENV, ABRECFG, configuration
// record 1, its send context. The outcome of the two opens goes to `opened`
// when given; with CFG not open the context is that of an empty record.
[[nodiscard]] SendContext openSendContext(store::Result* opened = nullptr);

} // namespace lnk
