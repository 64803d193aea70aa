// Output formats chosen by a file name's ending.
#pragma once

#include <string>

namespace tools {

// Whether `path` ends in `ending` (lower case, such as ".svg"), in any case.
bool hasEnding(const std::string &path, const std::string &ending);

}  // namespace tools
