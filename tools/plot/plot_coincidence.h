// Which plotted lines lie on each other over the whole range, frame by frame:
// drawn, one hides the other, so the legend says "= X" for the later one.
#pragma once

#include <cstddef>
#include <vector>

namespace tools {

class CoincidenceFinder {
 public:
  // `groups[i]` is line i's axis: only lines of one group can lie on each other.
  explicit CoincidenceFinder(std::vector<int> groups);
  // One frame's values of every line, in line order.
  void add(const std::vector<double> &values);
  // For each line the first earlier line it equals at every frame (to 1e-9 of
  // their size), or -1.
  std::vector<int> firstEqual() const;

 private:
  std::vector<int> groups_;
  std::vector<double> largestDifference_;  // [i * n + j] for j < i
  std::vector<double> largestValue_;       // per line
  std::vector<bool> apart_;                // [i * n + j]: finite in one, not in the other
};

}  // namespace tools
