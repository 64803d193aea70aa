/*
 * Thins a stream of points as it arrives. add() gathers points into one open span, and a point
 * that falls in another span makes close() write out what the open one marked. finish() closes the
 * last span and moves the points out, so it is called once, after the last add().
 */
#include "tools/plot/channel_plot_series.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tools {

// A range of one frame has no width and keeps everything, which also spares add() a division by
// zero.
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
  // Over x 0 to 100 with 50 spans, 30 falls in span 15, and 100 would give 50 and is held to 49.
  double at = std::floor((x - firstX_) / width_ * static_cast<double>(spans_));
  long long span = static_cast<long long>(std::clamp(at, 0.0, static_cast<double>(spans_ - 1)));
  if (span != current_) {
    close();
    current_ = span;
    span_ = Span();
  }
  const Point point{x, y, added_++};
  if (!span_.any) {
    span_.any = true;
    span_.first = point;
  }
  span_.last = point;
  if (!std::isfinite(y)) {
    if (!span_.broken) span_.gap = point;
    span_.broken = true;
    return;
  }
  if (!span_.finite || y < span_.low.y) span_.low = point;
  if (!span_.finite || y > span_.high.y) span_.high = point;
  span_.finite = true;
}

void PlotSeriesBuilder::close() {
  if (!span_.any) return;
  std::vector<Point> points;
  // A first or last value that is not finite is left to the gap point.
  if (std::isfinite(span_.first.y)) points.push_back(span_.first);
  if (span_.finite) {
    points.push_back(span_.low);
    points.push_back(span_.high);
  }
  if (std::isfinite(span_.last.y)) points.push_back(span_.last);
  if (span_.broken) points.push_back(span_.gap);
  // In the order they came, which is also x order.
  std::sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.order < b.order; });
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].order == points[i - 1].order) continue;  // one point, seen twice
    kept_.x.push_back(points[i].x);
    kept_.y.push_back(points[i].y);
  }
  span_ = Span();
}

void PlotSeriesBuilder::finish(PlotSeries &series) {
  close();
  series.x = std::move(kept_.x);
  series.y = std::move(kept_.y);
}

}  // namespace tools
