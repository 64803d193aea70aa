// Jumps in a sampled line, drawn as steps. Between two frames a line may jump:
// an event begins or ends there, a key is stepped, an angle wraps. Drawn point
// to point, a jump becomes a slope across the frames between; a step (the
// value held up to the jump, then straight up or down) is what happens.
// Where a jump lies is known for some (an event's edges: the caller gives the
// values just before and at it) and found for the others: a change between
// two frames several times larger than the changes beside it.
#pragma once

#include <vector>

#include "tools/plot/channel_plot_series.h"

namespace tools {

// Whether the change `gap` between two samples is a jump beside the changes
// `before` and `after` it (not finite where there is no such change).
bool looksLikeJump(double before, double gap, double after);

// Feeds a line's points to `out`, a jump found between two samples drawn as
// a step at the later one. It holds one sample back, to see the change after it.
class SteppedLine {
 public:
  explicit SteppedLine(PlotSeriesBuilder &out) : out_(out) {}
  // The next frame's sample.
  void add(double x, double y);
  // A point known exactly between the last sample and the next, such as the
  // value just before a jump; that gap is not searched for jumps.
  void addBetween(double x, double y);
  void finish();

 private:
  struct Sample {
    double x = 0, y = 0;
    std::vector<double> between;  // x, y pairs, in the gap before it
  };
  void release(const Sample *next);

  PlotSeriesBuilder &out_;
  bool havePrevious_ = false, havePending_ = false;
  double previousY_ = 0;
  double previousChange_ = 0;  // into the previous sample; not finite where unknown
  Sample pending_;
  std::vector<double> between_;  // for the sample to come
};

}  // namespace tools
