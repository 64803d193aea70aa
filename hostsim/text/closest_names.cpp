/*
 * Ranks candidates by the single-byte edits separating them from a name, case counted, and drops
 * distant ones before sorting.
 */
#include "hostsim/text/closest_names.h"

#include <algorithm>
#include <set>
#include <utility>

namespace hostsim {

namespace {

// Levenshtein distance in one row: after pass i, row[j] is the cost of turning a's first i bytes
// into b's first j.
size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, as the next column needs it as its diagonal.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> closestNames(const std::string &name,
                                      const std::vector<std::string> &candidates, size_t most) {
  std::vector<std::pair<size_t, std::string>> scored;
  std::set<std::string> seen;
  // A 3-byte name allows 2 edits, a 10-byte one 5.
  size_t limit = std::max<size_t>(2, name.size() / 2);
  for (const std::string &candidate : candidates) {
    if (!seen.insert(candidate).second) continue;
    size_t d = editDistance(name, candidate);
    if (d <= limit) scored.emplace_back(d, candidate);
  }
  // Stable, so equal distances keep the candidates' order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < scored.size() && i < most; ++i) names.push_back(scored[i].second);
  return names;
}

}  // namespace hostsim
