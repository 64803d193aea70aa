// Text fit for a message. A message often echoes what a file or an argument
// holds: a name, a path, a line. Printed raw, a control byte could move the
// cursor or recolour the terminal, and bytes that are no UTF-8 show as garbage.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// `text` with printable ASCII and printable UTF-8 characters kept, and every
// other byte written as \xNN: control bytes (tab and line ends too), DEL, C1
// controls, the characters that reorder text (U+202A to U+202E, U+2066 to
// U+2069) and bytes of no valid UTF-8 sequence. A Windows-1252 name such as
// "B\xe2ton" therefore shows as that, byte for byte. The Windows tool, whose
// paths and arguments come in the system's code page, first reads text that is
// no UTF-8 in that code page: there "B\xe2ton" shows as "B\u00e2ton", in UTF-8.
std::string printable(std::string_view text);
// The same for text of several lines (a report): each line escaped, the line
// feeds that end them kept.
std::string printableLines(std::string_view text);

}  // namespace hostsim
