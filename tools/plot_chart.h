// Line charts of channels over frames, written as PNG.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct PlotSeries {
  std::string label;
  std::vector<double> x, y;  // same length; non-finite values break the line
  bool dashed = false;
};

// Texts are host text (item names in the host's code page, see host_text.h).
struct PlotChart {
  std::string title;
  std::string xLabel = "frame";
  std::string yLabel = "value";
  std::vector<PlotSeries> series;
  int width = 1100;
  int height = 620;
};

// The chart as the bytes of a PNG file. A drawing that fails in any way is an
// error: throws CommandError.
std::string chartPng(const PlotChart &chart);
// Writes chartPng(chart) to `path`; throws CommandError.
void renderChartPng(const PlotChart &chart, const std::string &path);

// Evenly spaced round tick values covering [low, high], about `count` of them.
std::vector<double> niceTicks(double low, double high, int count);

}  // namespace tools
