// A plotted series over any number of frames, kept to what a picture can show.
// Up to four points per span are kept as they come. Beyond that the x range is
// cut into equal spans, each keeping its first, lowest, highest and last point,
// and a break where a value is not finite: drawn as a line, that is the same
// picture at any resolution coarser than the spans, spikes included, in memory
// that does not grow with the number of points. Points may share an x (a jump
// drawn as a step); those kept stay in the order they came.
#pragma once

#include <cstddef>

#include "tools/plot/plot_chart.h"

namespace tools {

class PlotSeriesBuilder {
 public:
  // `points` points will come, at x from `firstX` to `lastX`, in increasing x.
  PlotSeriesBuilder(double firstX, double lastX, long long points, size_t spans);
  void add(double x, double y);
  // Puts the points kept, in x order, into `series`.
  void finish(PlotSeries &series);

 private:
  struct Point {
    double x = 0, y = 0;
    long long order = 0;  // the how-manieth point it came as
  };
  struct Span {
    bool any = false;
    Point first, last, low, high;
    bool finite = false;  // a finite point was seen
    bool broken = false;  // a value that is not finite was seen, first at `gap`
    Point gap;
  };
  void close();

  double firstX_, width_;
  size_t spans_;
  bool keepAll_;
  long long current_ = -1;
  long long added_ = 0;
  Span span_;
  PlotSeries kept_;
};

}  // namespace tools
