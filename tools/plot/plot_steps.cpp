#include "tools/plot/plot_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tools {

namespace {

// A change this many times the larger change beside it is a jump: a line that
// bends, however sharply, changes as much on one side.
constexpr double kJumpRatio = 4;

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

}  // namespace

bool looksLikeJump(double before, double gap, double after) {
  bool hasBefore = std::isfinite(before), hasAfter = std::isfinite(after);
  if (!std::isfinite(gap) || gap == 0 || (!hasBefore && !hasAfter)) return false;
  double beside = std::max(hasBefore ? std::abs(before) : 0.0, hasAfter ? std::abs(after) : 0.0);
  return std::abs(gap) > kJumpRatio * beside;
}

void SteppedLine::add(double x, double y) {
  Sample next{x, y, std::move(between_)};
  between_.clear();
  if (havePending_) release(&next);
  pending_ = std::move(next);
  havePending_ = true;
}

void SteppedLine::addBetween(double x, double y) {
  between_.push_back(x);
  between_.push_back(y);
}

void SteppedLine::finish() {
  if (havePending_) release(nullptr);
  havePending_ = false;
}

// Gives `out_` the pending sample, with what comes before it in its gap.
void SteppedLine::release(const Sample *next) {
  const Sample &s = pending_;
  double change = havePrevious_ ? s.y - previousY_ : kUnknown;
  bool known = !s.between.empty();
  if (known) {
    for (size_t i = 0; i + 1 < s.between.size(); i += 2) out_.add(s.between[i], s.between[i + 1]);
  } else if (havePrevious_) {
    double after = next && next->between.empty() ? next->y - s.y : kUnknown;
    if (looksLikeJump(previousChange_, change, after)) {
      out_.add(s.x, previousY_);  // held up to the jump
      change = kUnknown;
    }
  }
  out_.add(s.x, s.y);
  previousChange_ = known ? kUnknown : change;
  previousY_ = s.y;
  havePrevious_ = true;
}

}  // namespace tools
