// Host text as UTF-8, for outputs that must be UTF-8 (glTF, JSON, HTML). Item
// names are bytes in the host's code page: text that already reads as UTF-8 is
// kept, anything else is taken as Windows-1252.
#pragma once

#include <string>

namespace tools {

std::string hostTextToUtf8(const std::string &text);

}  // namespace tools
