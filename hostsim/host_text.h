// Text as the host keeps it. Names and labels are in the host's code page,
// Windows-1252: one byte per character, Latin-1 with printable characters in
// 0x80 to 0x9F. Outside the host text is UTF-8, so whatever draws host text
// converts it first.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// `text` in UTF-8. Always valid UTF-8: the five bytes the code page leaves
// undefined (0x81, 0x8d, 0x8f, 0x90, 0x9d) become U+FFFD, so they show.
std::string utf8FromHostText(std::string_view text);

}  // namespace hostsim
