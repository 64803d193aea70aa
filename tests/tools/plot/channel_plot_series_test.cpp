// A plotted series over many frames keeps what the picture shows, in memory
// that does not grow with the frames.
#include "tools/plot/channel_plot_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Runs series of one point per frame through PlotSeriesBuilder and checks which points are left.
// The builder is told the ends, the number of points and the number of spans first, then gets the
// points in rising x, and finish fills the series. The values come through a plain function
// pointer, so a lambda passed here cannot capture anything.
tools::PlotSeries build(long long first, long long last, size_t spans, double (*value)(long long)) {
  tools::PlotSeriesBuilder builder(static_cast<double>(first), static_cast<double>(last),
                                   last - first + 1, spans);
  for (long long x = first; x <= last; ++x) builder.add(static_cast<double>(x), value(x));
  tools::PlotSeries series;
  builder.finish(series);
  return series;
}

TEST(PlotSeries, AFewPointsAreKeptAsTheyCame) {
  // Forty points over ten spans are four to a span, fewer than the five the next test allows.
  tools::PlotSeries series = build(10, 49, 10, [](long long x) { return std::sin(x * 0.1); });
  ASSERT_EQ(series.x.size(), 40u);
  for (size_t i = 0; i < series.x.size(); ++i) {
    EXPECT_EQ(series.x[i], 10.0 + static_cast<double>(i));
    EXPECT_EQ(series.y[i], std::sin((10 + static_cast<long long>(i)) * 0.1));
  }
}

TEST(PlotSeries, ManyPointsKeepEverySpansExtremesAndBreaks) {
  constexpr long long kLast = 2'000'000;
  constexpr size_t kSpans = 1000;
  auto value = [](long long x) {
    // A span covers about 2000 frames, so taking points at even steps would most likely miss this
    // one.
    if (x == 1'234'567) return 50.0;  // a spike one frame wide
    if (x >= 1'500'000 && x < 1'500'010) return std::numeric_limits<double>::quiet_NaN();
    return std::sin(static_cast<double>(x) * 1e-5);
  };
  tools::PlotSeries series = build(0, kLast, kSpans, value);
  // At most 5000 points may be left of 2,000,001.
  EXPECT_LE(series.x.size(), 5 * kSpans);
  EXPECT_TRUE(std::is_sorted(series.x.begin(), series.x.end()));
  EXPECT_EQ(series.x.front(), 0.0);
  EXPECT_EQ(series.x.back(), static_cast<double>(kLast));
  auto at = [&](double x) {
    auto found = std::find(series.x.begin(), series.x.end(), x);
    // No value in the series is -99, so a point that was dropped fails each check below.
    return found == series.x.end() ? -99.0
                                   : series.y[static_cast<size_t>(found - series.x.begin())];
  };
  EXPECT_EQ(at(1'234'567), 50.0);
  EXPECT_TRUE(std::isnan(at(1'500'000))) << "the line breaks where values are missing";
  double highest = -HUGE_VAL;
  for (double y : series.y) highest = y > highest ? y : highest;  // breaks compare false
  EXPECT_EQ(highest, 50.0);
  // Each span's own lowest and highest value is there: the sine's turns.
  double peakX = std::round(1e5 * M_PI / 2);
  // peakX is 157080, the frame nearest the sine's first crest. Its value is close to 1, far below
  // the spike's 50, so keeping only the highest point of the whole series would lose it.
  EXPECT_EQ(at(peakX), std::sin(peakX * 1e-5));
}

}  // namespace
