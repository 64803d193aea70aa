/*
 * Compares names by trimming copies of both and matching them byte by byte through tolower, so
 * blanks inside a name still count.
 */
#include "hostsim/text/names.h"

#include <algorithm>
#include <cctype>

namespace hostsim {

std::string trimmed(const std::string &text) {
  size_t first = text.find_first_not_of(" \t");
  // Empty and all-blank texts both end here, so they compare equal as names.
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool sameWords(const std::string &a, const std::string &b) {
  std::string x = trimmed(a), y = trimmed(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

}  // namespace hostsim
