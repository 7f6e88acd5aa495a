#pragma once

// The operator's words for a data file that could not be made or opened.

#include "platform/dbf/status.h"

#include <string>

namespace store {

// A Portuguese sentence for an engine failure: what went wrong, then the
// engine's own account of it (which names the file).
[[nodiscard]] std::string failureText(const dbf::Status& status);

} // namespace store
