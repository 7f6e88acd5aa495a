#pragma once

#include "ui/named_values.h"

#include <string>

// The alignment of a text in a field of a given width.
namespace ui {

// The widest field PALINHA fills: a larger width counts as this one, a
// negative width as 0.
inline constexpr int kWidestAlignment = 65535;

// F_MEN cut to F_TAM characters, then without its leading and trailing
// blanks, aligned in F_TAM characters by F_TIP: a code beginning with "E"
// (left), "C" (centred, the odd fill on the right) or "D" (right), in any
// case; any other code gives the text alone. The fill is F_PRE's first
// character. An empty or all-blank text gives F_TAM blanks.
//
// Defaults for a value of the wrong kind (or none): F_MEN "", F_TAM the
// length of F_MEN (a fraction is dropped), F_TIP "E", F_PRE " " (an empty or
// blank text too). Texts are Windows-1252, one byte a character.
[[nodiscard]] std::string PALINHA(const Value& F_MEN, const Value& F_TAM = {},
                                  const Value& F_TIP = {}, const Value& F_PRE = {});

} // namespace ui
