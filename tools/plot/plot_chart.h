// Line charts of channels over frames, written as PNG, SVG or PDF: units on the
// left axis, degrees on the right, timed spans (events) as bands behind the
// lines, a marker shape per line so that lines lying on each other stay apart,
// and a legend.
#pragma once

#include <string>
#include <vector>

namespace tools {

enum class PlotAxis { Units, Degrees };

// A chart's texts are UTF-8; text that is not is drawn as host text (an item
// name as a scene file holds it, see host_text.h).
struct PlotSeries {
  std::string label;
  std::string note;          // shown after the label, greyed: "= X"
  std::vector<double> x, y;  // same length, x not decreasing; non-finite y breaks the line
  // Two points at one x are a jump: the line goes straight up or down there.
  bool dashed = false;
  PlotAxis axis = PlotAxis::Units;
};

// A span of x, [from, to), drawn as a band the height of the plot.
struct PlotBand {
  double from = 0, to = 0;  // `to` may be infinite
  std::string label;        // at the band's top where it fits, in the legend
  std::string shortLabel;   // at the band's top where the label does not fit
  std::string note;         // after the label in the legend
};

struct PlotChart {
  std::string title;
  std::string xLabel = "frame";
  std::vector<PlotSeries> series;
  std::vector<PlotBand> bands;
  int width = 1100;
  int height = 620;
};

enum class ChartFormat { Png, Svg, Pdf };

// The format a file name's ending asks for (".png", ".svg", ".pdf", any case;
// "-" is PNG on standard output); throws UsageError for any other.
ChartFormat chartFormatFor(const std::string &path);
const char *chartFormatName(ChartFormat format);

// The chart as the bytes of a file. A drawing that fails in any way throws a
// Fault.
std::string chartBytes(const PlotChart &chart, ChartFormat format);
// Writes chartBytes(chart, format) to `path`; throws a Fault.
void renderChart(const PlotChart &chart, const std::string &path, ChartFormat format);

// Evenly spaced round tick values covering [low, high], about `count` of them.
std::vector<double> niceTicks(double low, double high, int count);
// A tick's label: whole numbers in full up to ten digits (frame 2000000, not
// 2e+06), others in six significant digits.
std::string tickText(double v);

}  // namespace tools
