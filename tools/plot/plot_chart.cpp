/*
 * Picks a picture's format from its file name, turns a chart into bytes, and works out round tick
 * values and their labels. renderChart() has all the bytes from chartBytes() before it writes, so
 * a drawing that fails leaves the output untouched. Without cairo, chartBytes() throws instead of
 * drawing.
 */
#include "tools/plot/plot_chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "hostsim/io/output_file.h"
#include "tools/activity.h"
#include "tools/commands.h"
#include "tools/file_ending.h"
#include "tools/plot/chart_surface.h"
#include "tools/plot/plot_drawing.h"

namespace tools {

ChartFormat chartFormatFor(const std::string &path) {
  if (path == "-" || hasEnding(path, ".png")) return ChartFormat::Png;
  if (hasEnding(path, ".svg")) return ChartFormat::Svg;
  if (hasEnding(path, ".pdf")) return ChartFormat::Pdf;
  throw UsageError("cannot tell the picture's format from " + path +
                   ": name it .png, .svg or .pdf");
}

const char *chartFormatName(ChartFormat format) {
  switch (format) {
    case ChartFormat::Svg:
      return "SVG";
    case ChartFormat::Pdf:
      return "PDF";
    case ChartFormat::Png:
      break;
  }
  return "PNG";
}

// For 0 to 100 and a count of 8 the raw step is 12.5 and the magnitude 10; factor 2 is the first
// to reach it, giving ticks 0, 20 and so on to 100. An empty or reversed range gives its low end
// alone.
std::vector<double> niceTicks(double low, double high, int count) {
  std::vector<double> ticks;
  if (!(high > low) || count < 1) return {low};
  double span = high - low;
  // From -1e308 to 1e308 the difference overflows, so halves are subtracted and the result doubled
  // after dividing.
  bool halved = !std::isfinite(span);
  double raw = (halved ? high / 2 - low / 2 : span) / count * (halved ? 2 : 1);
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= raw) break;
  }
  if (!std::isfinite(step) || !(step > 0)) return {low, high};
  // By index, and never more than a few past `count`: far from zero, adding a
  // step to a tick may not move it, and the last one may round up to infinity.
  double first = std::ceil(low / step);
  for (int i = 0; i <= 2 * count + 2; ++i) {
    double v = (first + i) * step;
    // The small allowance keeps a last tick that rounding pushed just past the end.
    if (!(v <= high + step * 1e-9) || !std::isfinite(v)) break;
    if (!ticks.empty() && v == ticks.back()) continue;
    // A tick that rounding left beside zero becomes exactly 0, so its label is plain.
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

std::string tickText(double v) {
  char text[32];
  bool whole = std::abs(v) < 1e10 && v == std::round(v);
  std::snprintf(text, sizeof text, whole ? "%.0f" : "%g", v);
  return text;
}

#ifndef VESTROW_HAVE_CAIRO

std::string chartBytes(const PlotChart &, ChartFormat format) {
  throw CommandError(std::string(chartFormatName(format)) +
                     " output is not available in this build (it has no cairo)");
}

#else

std::string chartBytes(const PlotChart &chart, ChartFormat format) {
  ChartSurface surface(format, chart.width, chart.height, chart.title);
  drawChart(surface.context(), chart);
  return surface.finish();
}

#endif

void renderChart(const PlotChart &chart, const std::string &path, ChartFormat format) {
  Activity drawing("drawing " + path);
  std::string bytes = chartBytes(chart, format);
  hostsim::writeOutputFile(path, bytes);
}

}  // namespace tools
