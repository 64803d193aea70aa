/*
 * Compares the tail of a path with a lower-case ending, lowering only the path's characters.
 */
#include "tools/file_ending.h"

#include <algorithm>
#include <cctype>

namespace tools {

bool hasEnding(const std::string &path, const std::string &ending) {
  // Without this, the iterator below would start before the path's beginning.
  if (path.size() < ending.size()) return false;
  return std::equal(
      ending.begin(), ending.end(), path.end() - static_cast<long>(ending.size()),
      [](char wanted, char c) { return wanted == std::tolower(static_cast<unsigned char>(c)); });
}

}  // namespace tools
