#include "tools/plot/plot_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tools {

namespace {

// Margins in pixels: the title above, the frame ticks and label below, each
// axis's tick labels and title beside it.
constexpr double kTop = 56, kBottom = 64;
constexpr double kAxisSide = 80, kBareSide = 24, kLegendGap = 16;

// high - low, which for values far apart (-1e308 and 1e308) is beyond the
// largest double: then the half span, and `halved` says so.
double spanOf(double low, double high, bool &halved) {
  double span = high - low;
  halved = !std::isfinite(span);
  return halved ? high / 2 - low / 2 : span;
}

// The finite values' range, padded so that a flat line is not on an edge.
class RangeFinder {
 public:
  void include(double v) {
    if (!std::isfinite(v)) return;
    low_ = empty_ ? v : std::min(low_, v);
    high_ = empty_ ? v : std::max(high_, v);
    empty_ = false;
  }
  bool empty() const { return empty_; }
  ChartScale scale(double margin) const {
    ChartScale s;
    s.used = !empty_;
    s.low = empty_ ? 0 : low_;
    s.high = empty_ ? 1 : high_;
    if (s.high - s.low < 1e-12) widen(s, std::max(std::abs(s.low) * 0.1, 1.0));
    bool halved = false;
    double span = spanOf(s.low, s.high, halved);
    widen(s, span * margin * (halved ? 2 : 1));
    return s;
  }

 private:
  // Moves both ends out by `d`, no further than the largest double.
  static void widen(ChartScale &s, double d) {
    s.low = std::max(s.low - d, -std::numeric_limits<double>::max());
    s.high = std::min(s.high + d, std::numeric_limits<double>::max());
  }
  double low_ = 0, high_ = 0;
  bool empty_ = true;
};

// Where both axes cross zero, one of them is widened so that they cross it
// at one height: one zero line serves both.
void alignZeros(ChartScale &a, ChartScale &b) {
  if (!a.used || !b.used || !(a.low < 0 && a.high > 0 && b.low < 0 && b.high > 0)) return;
  if (!std::isfinite(a.high - a.low) || !std::isfinite(b.high - b.low)) return;
  double fa = a.fraction(0), fb = b.fraction(0);
  // The axis whose zero sits lower moves its low end down to lift it.
  ChartScale &lower = fa < fb ? a : b;
  double target = std::max(fa, fb);
  double low = -target * lower.high / (1 - target);
  if (std::isfinite(low)) lower.low = low;
}

}  // namespace

double ChartScale::fraction(double v) const {
  bool halved = false;
  double span = spanOf(low, high, halved);
  return (halved ? v / 2 - low / 2 : v - low) / span;
}

double ChartScale::valueAt(double f) const {
  bool halved = false;
  double span = spanOf(low, high, halved);
  return halved ? (low / 2 + f * span) * 2 : low + f * span;
}

ChartLayout layoutChart(const PlotChart &chart, double legendWidth) {
  RangeFinder xs, units, degrees;
  for (const PlotSeries &s : chart.series) {
    for (double v : s.x) xs.include(v);
    RangeFinder &ys = s.axis == PlotAxis::Units ? units : degrees;
    for (double v : s.y) ys.include(v);
  }
  ChartLayout layout;
  layout.x = xs.scale(0);
  layout.units = units.scale(0.05);
  layout.degrees = degrees.scale(0.05);
  if (!layout.units.used && !layout.degrees.used) layout.units.used = true;
  alignZeros(layout.units, layout.degrees);
  layout.legendWidth = std::min(legendWidth, chart.width * 0.35);
  double right = layout.degrees.used ? kAxisSide : kBareSide;
  layout.left = layout.units.used ? kAxisSide : kBareSide;
  layout.top = kTop;
  layout.width = std::max(chart.width - layout.left - right - kLegendGap - layout.legendWidth, 1.0);
  layout.height = std::max(chart.height - kTop - kBottom, 1.0);
  layout.legendLeft = layout.left + layout.width + right + kLegendGap;
  return layout;
}

std::vector<BandOverlap> bandOverlaps(const std::vector<PlotBand> &bands) {
  std::vector<BandOverlap> overlaps;
  for (size_t later = 1; later < bands.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      double from = std::max(bands[earlier].from, bands[later].from);
      double to = std::min(bands[earlier].to, bands[later].to);
      if (from < to) overlaps.push_back({from, to});
    }
  }
  return overlaps;
}

double seriesValueAt(const PlotSeries &series, double x) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  size_t n = std::min(series.x.size(), series.y.size());
  if (n == 0 || !(x >= series.x.front()) || !(x <= series.x[n - 1])) return nan;
  // The last point at or before x: after a jump at x, the value after it.
  size_t k = static_cast<size_t>(
      std::upper_bound(series.x.begin(), series.x.begin() + static_cast<long>(n), x) -
      series.x.begin() - 1);
  if (k + 1 >= n || series.x[k] == x) return series.y[k];
  double x0 = series.x[k], x1 = series.x[k + 1], y0 = series.y[k], y1 = series.y[k + 1];
  if (!std::isfinite(y0) || !std::isfinite(y1)) return nan;
  double t = (x - x0) / (x1 - x0);
  return y0 * (1 - t) + y1 * t;  // no difference formed: it may be beyond any double
}

}  // namespace tools
