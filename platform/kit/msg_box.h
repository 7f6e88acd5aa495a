#pragma once

#include <string>

// The program's message boxes. Each is modal and owned by the window that is
// active when it opens (none at start-up); the caller waits until the operator
// closes it. Texts are UTF-8 and shown as given, blanks and line breaks kept.
// An empty title gives the kit's default title for the kind of box.
namespace kit {

// Information icon, one OK button; default title "Information".
void MSGINFO(const std::string& text, const std::string& title = {});

// Stop icon, one OK button; default title "Stop".
void MSGSTOP(const std::string& text, const std::string& title = {});

// Question icon, Yes and No with No the default (Esc answers No); default
// title "Question". True when the operator answers Yes.
[[nodiscard]] bool MSGNOYES(const std::string& text, const std::string& title = {});

} // namespace kit
