#pragma once

namespace kit {
class TGet;
} // namespace kit

// The system's version of the entry field's character handling: the kit's
// TGet::KeyChar, with one step in front of it. In a field whose picture
// contains "!" anywhere, the accented lower-case letters
//   ã á â à é ê è í î ì õ ó ô ò ú û ù ç
// become their capitals before anything else sees them (the selection
// deletion, the change handler, the edit buffer). Every other character is
// left as typed; the edit buffer's picture upper-cases a to z itself.
//
// nKey is a Windows-1252 code, nFlags the key flags; the result is 0, or what
// the base control's handling gives for the codes passed on to it. Every
// entry field of the system runs it (TBmpGet replaces TGet's KeyChar with it).
namespace ui {

long KeyChar(kit::TGet& self, int nKey, long nFlags);

// The capital of one of the 18 accented lower-case letters above, or nKey
// itself for any other code.
[[nodiscard]] int accentedCapital(int nKey);

} // namespace ui
