// Text as the host keeps it. Names and labels are bytes in the host's code
// page, Windows-1252: one byte per character, Latin-1 with printable
// characters in 0x80 to 0x9F. Outside the host text is UTF-8, so whatever
// shows host text (a picture, glTF, JSON, HTML) converts it first.
#pragma once

#include <string>

namespace hostsim {

// `text` in UTF-8, always valid: text that already reads as UTF-8 is kept (a
// scene written with UTF-8 names), anything else is taken as Windows-1252,
// whose five unassigned bytes keep their Latin-1 controls.
std::string hostTextToUtf8(const std::string &text);

}  // namespace hostsim
