/*
 * Thins a curve to a bounded number of points while keeping its outline. The x range is cut into
 * equal spans, and each span touched keeps its first, lowest, highest and last finite points, plus
 * one NaN if a value was not finite. add() gathers the current span and closes it when x enters
 * another, so points must come in x order; finish() closes the last span and hands the points
 * over.
 */
#include "tools/channel_plot_series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tools {

// Short curves are kept whole: with 1000 spans, up to 4000 points. A range of no width is too,
// which keeps add() from dividing by zero.
PlotSeriesBuilder::PlotSeriesBuilder(double firstX, double lastX, long long points, size_t spans)
    : firstX_(firstX),
      width_(lastX - firstX),
      spans_(std::max<size_t>(spans, 1)),
      keepAll_(points <= static_cast<long long>(4 * spans_) || !(width_ > 0)) {}

void PlotSeriesBuilder::add(double x, double y) {
  if (keepAll_) {
    kept_.x.push_back(x);
    kept_.y.push_back(y);
    return;
  }
  double at = std::floor((x - firstX_) / width_ * static_cast<double>(spans_));
  // x equal to lastX works out as spans_, one past the end, and is clamped into the last span.
  long long span = static_cast<long long>(std::clamp(at, 0.0, static_cast<double>(spans_ - 1)));
  if (span != current_) {
    close();
    current_ = span;
    span_ = Span();
  }
  if (!span_.any) {
    span_.any = true;
    span_.firstX = x;
    span_.firstY = y;
  }
  span_.lastX = x;
  span_.lastY = y;
  if (!std::isfinite(y)) {
    if (!span_.broken) span_.breakX = x;
    span_.broken = true;
    return;
  }
  if (!span_.finite || y < span_.lowY) {
    span_.lowX = x;
    span_.lowY = y;
  }
  if (!span_.finite || y > span_.highY) {
    span_.highX = x;
    span_.highY = y;
  }
  span_.finite = true;
}

void PlotSeriesBuilder::close() {
  if (!span_.any) return;
  std::vector<std::pair<double, double>> points;
  if (std::isfinite(span_.firstY)) points.push_back({span_.firstX, span_.firstY});
  if (span_.finite) {
    points.push_back({span_.lowX, span_.lowY});
    points.push_back({span_.highX, span_.highY});
  }
  if (std::isfinite(span_.lastY)) points.push_back({span_.lastX, span_.lastY});
  // The NaN marks the gap at the first broken x; further breaks in the span add nothing.
  if (span_.broken) points.push_back({span_.breakX, std::numeric_limits<double>::quiet_NaN()});
  std::stable_sort(points.begin(), points.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].first == points[i - 1].first) continue;  // one point, seen twice
    kept_.x.push_back(points[i].first);
    kept_.y.push_back(points[i].second);
  }
  span_ = Span();
}

void PlotSeriesBuilder::finish(PlotSeries &series) {
  close();
  series.x = std::move(kept_.x);
  series.y = std::move(kept_.y);
}

}  // namespace tools
