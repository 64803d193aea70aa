// Where a chart's parts go: the plot area between the axes and the legend,
// and the scales that map frames and values to it. Values may be as far
// apart as doubles go.
#pragma once

#include <vector>

#include "tools/plot/plot_chart.h"

namespace tools {

struct ChartScale {
  double low = 0, high = 1;
  bool used = false;  // some series is drawn against it
  // Where `v` stands from `low` (0) to `high` (1), for any finite values.
  double fraction(double v) const;
  // The value at `f` (0 to 1): the inverse of fraction().
  double valueAt(double f) const;
};

struct ChartLayout {
  double left = 0, top = 0, width = 0, height = 0;  // the plot area, in pixels
  double legendLeft = 0, legendWidth = 0;
  ChartScale x, units, degrees;

  const ChartScale &scale(PlotAxis axis) const { return axis == PlotAxis::Units ? units : degrees; }
  // The axis the grid follows: units where any series has them.
  PlotAxis gridAxis() const {
    return units.used || !degrees.used ? PlotAxis::Units : PlotAxis::Degrees;
  }
  double px(double v) const { return left + x.fraction(v) * width; }
  double py(PlotAxis axis, double v) const {
    return top + height - scale(axis).fraction(v) * height;
  }
};

// The layout of `chart` with a legend `legendWidth` pixels wide (at most
// 35% of the chart's width).
ChartLayout layoutChart(const PlotChart &chart, double legendWidth);

// Where two bands overlap, [from, to) each, in the order of the later band.
struct BandOverlap {
  double from = 0, to = 0;
};
std::vector<BandOverlap> bandOverlaps(const std::vector<PlotBand> &bands);

// The series' value at `x`, along its line (a jump gives the value after it);
// not a number outside its points or where the line is broken.
double seriesValueAt(const PlotSeries &series, double x);

}  // namespace tools
