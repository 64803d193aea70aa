// Jumps in plotted lines drawn as steps, and lines that lie on each other
// found, so that a plot shows what happens between frames and what it hides.
#include "tools/plot/plot_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/plot/plot_coincidence.h"

namespace {

const double kNone = std::numeric_limits<double>::quiet_NaN();

struct Points {
  std::vector<double> x, y;
  bool operator==(const Points &o) const { return x == o.x && y == o.y; }
};

// `values` at frames 0, 1, 2, ... through a SteppedLine, as kept.
Points stepped(const std::vector<double> &values) {
  tools::PlotSeriesBuilder builder(0, static_cast<double>(values.size()), 1000, 1000);
  tools::SteppedLine line(builder);
  for (size_t i = 0; i < values.size(); ++i) line.add(static_cast<double>(i), values[i]);
  line.finish();
  tools::PlotSeries series;
  builder.finish(series);
  return {series.x, series.y};
}

TEST(PlotSteps, AChangeFarLargerThanThoseBesideItIsAJump) {
  struct Case {
    const char *what;
    double before, gap, after;
    bool jump;
  };
  const Case cases[] = {
      {"a step between flat stretches", 0, 5, 0, true},
      {"a step into a slope", 0, 10, 2, true},
      {"an angle that wraps", 5, -353, 5, true},
      {"a ramp that starts", 0, 1, 1, false},
      {"a sharp bend", 3, -3, -3, false},
      {"a change beside no other", kNone, 5, kNone, false},
      {"a change at an end", kNone, 5, 0.5, true},
      {"no change", 0, 0, 0, false},
      {"into a value that is not a number", 0, kNone, 0, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(tools::looksLikeJump(c.before, c.gap, c.after), c.jump) << c.what;
  }
}

TEST(PlotSteps, AJumpIsHeldToTheLaterFrameSmoothLinesAndSpikesAreNot) {
  // A two-frame pulse: up at frame 2, down at frame 4, each a step.
  EXPECT_EQ(stepped({0, 0, 5, 5, 0, 0}),
            (Points{{0, 1, 2, 2, 3, 4, 4, 5}, {0, 0, 0, 5, 5, 5, 0, 0}}));
  // A ramp, a one-frame spike and a line broken where a value is missing are
  // drawn point to point, as they came.
  for (const std::vector<double> &values :
       std::vector<std::vector<double>>{{0, 0, 0, 1, 2, 3}, {0, 0, 5, 0, 0}, {0, 0, kNone, 7, 7}}) {
    Points points = stepped(values);
    ASSERT_EQ(points.x.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(points.x[i], static_cast<double>(i));
      EXPECT_TRUE(points.y[i] == values[i] || (std::isnan(points.y[i]) && std::isnan(values[i])));
    }
  }
}

TEST(PlotSteps, KnownPointsTakeTheGapsPlaceAndTheSearchSkipsIt) {
  tools::PlotSeriesBuilder builder(0, 4, 1000, 1000);
  tools::SteppedLine line(builder);
  line.add(0, 0);
  line.add(1, 0);
  // A jump known at 1.5 from 0.25 to 8: given as the points just before and at it.
  line.addBetween(1.5, 0.25);
  line.addBetween(1.5, 8);
  line.add(2, 8);
  line.add(3, 8);
  line.finish();
  tools::PlotSeries series;
  builder.finish(series);
  EXPECT_EQ((Points{series.x, series.y}), (Points{{0, 1, 1.5, 1.5, 2, 3}, {0, 0, 0.25, 8, 8, 8}}));
}

TEST(PlotCoincidence, LinesEqualAtEveryFrameOnOneAxis) {
  // Lines 0 and 1 (units) are equal but for rounding, 2 (degrees) holds their
  // values too, 3 (units) leaves them once, 4 (units) is missing where 0 is not.
  tools::CoincidenceFinder finder({0, 0, 1, 0, 0});
  const std::vector<std::vector<double>> frames = {
      {1, 1, 1, 1, 1}, {2, 2 + 1e-15, 2, 2, kNone}, {1e6, 1e6, 1e6, 1e6 + 1, 1e6}};
  for (const auto &values : frames) finder.add(values);
  EXPECT_EQ(finder.firstEqual(), (std::vector<int>{-1, 0, -1, -1, -1}));
}

}  // namespace
