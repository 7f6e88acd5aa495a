#pragma once

// The operator's words for a data file that could not be made, opened or
// written: one Portuguese sentence per reason, the only texts of this kind
// that reach a box.

#include "platform/dbf/status.h"

#include <string>

namespace store {

// A Portuguese sentence saying what happened to the file ("" for success).
// The box that shows it names the file; the engine's own account, in
// English, goes to the program's log (the standard error stream) and never
// into the sentence.
[[nodiscard]] std::string failureText(const dbf::Status& status);

} // namespace store
