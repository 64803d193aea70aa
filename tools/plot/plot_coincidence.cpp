/*
 * Judges which lines coincide from running maxima, so no frames are stored. add() folds one frame
 * into the largest difference of each pair within a group and the largest magnitude of each line;
 * firstEqual() then weighs the one against the other.
 */
#include "tools/plot/plot_coincidence.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tools {

namespace {

constexpr double kTolerance = 1e-9;

}  // namespace

CoincidenceFinder::CoincidenceFinder(std::vector<int> groups)
    : groups_(std::move(groups)),
      largestDifference_(groups_.size() * groups_.size(), 0.0),
      largestValue_(groups_.size(), 0.0),
      apart_(groups_.size() * groups_.size(), false) {}

void CoincidenceFinder::add(const std::vector<double> &values) {
  const size_t n = groups_.size();
  for (size_t i = 0; i < n; ++i) {
    double a = values[i];
    if (std::isfinite(a)) largestValue_[i] = std::max(largestValue_[i], std::abs(a));
    for (size_t j = 0; j < i; ++j) {
      if (groups_[i] != groups_[j]) continue;
      double b = values[j];
      size_t pair = i * n + j;
      // A frame where just one of the two is finite parts them for good. Where neither is, nothing
      // is recorded, so gaps in the same frames still match.
      if (std::isfinite(a) != std::isfinite(b)) {
        apart_[pair] = true;
      } else if (std::isfinite(a)) {
        largestDifference_[pair] = std::max(largestDifference_[pair], std::abs(a - b));
      }
    }
  }
}

std::vector<int> CoincidenceFinder::firstEqual() const {
  const size_t n = groups_.size();
  std::vector<int> equal(n, -1);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < i; ++j) {
      size_t pair = i * n + j;
      if (groups_[i] != groups_[j] || apart_[pair]) continue;
      // The allowed difference grows with the lines but is at least 1e-9: a peak of 5000 allows
      // 5e-6.
      double size = std::max({1.0, largestValue_[i], largestValue_[j]});
      if (largestDifference_[pair] <= kTolerance * size) {
        equal[i] = static_cast<int>(j);
        break;
      }
    }
  }
  return equal;
}

}  // namespace tools
