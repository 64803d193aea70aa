/*
 * Paints a chart back to front with cairo. The layout is settled first, from the legend's measured
 * width, and the later steps map frames and values to pixels through that one layout. Grid lines
 * and axis labels take their ticks from the same helper with the same spacings, which keeps a
 * label beside its line. The steps share the cairo context and its state, so those that clip or
 * rotate do so between save and restore.
 */
#include "tools/plot/plot_drawing.h"

#ifdef VESTROW_HAVE_CAIRO
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/plot/plot_paint.h"

namespace tools {

namespace {

using paint::Font;

constexpr double kMarkerSpacing = 90;  // pixels between one series' markers
constexpr double kXTickSpacing = 90, kYTickSpacing = 60;
constexpr int kBandLabelRows = 3;

// Asks for about one tick per `spacing` pixels, but for no fewer than two: 800 pixels at a spacing
// of 90 ask for 8, and 100 pixels still ask for 2.
std::vector<double> ticksOf(const ChartScale &scale, double pixels, double spacing) {
  return niceTicks(scale.low, scale.high, std::max(2, static_cast<int>(pixels / spacing)));
}

// The left and right edges of [from, to) in pixels, within the plot; false
// when none of it is inside.
bool spanEdges(double from, double to, const ChartLayout &layout, double &left, double &right) {
  from = std::max(from, layout.x.low);
  // An endless band has an infinite end; this brings it back to the last frame shown, so that px()
  // gets a finite value.
  to = std::min(to, layout.x.high);
  // Written as a negation so that an end that is not a number is refused too. `left` and `right`
  // are then left as they were.
  if (!(from < to)) return false;
  left = layout.px(from);
  right = layout.px(to);
  return true;
}

// A cairo clip can only shrink, so the caller saves the state before this and restores it after,
// or later steps would lose the axes and legend.
void clipToPlot(cairo_t *cr, const ChartLayout &layout) {
  cairo_rectangle(cr, layout.left, layout.top, layout.width, layout.height);
  cairo_clip(cr);
}

}  // namespace

void drawChart(cairo_t *cr, const PlotChart &chart) {
  // The legend is measured before anything is placed, because the plot area gets the width that
  // the legend leaves.
  ChartLayout layout = layoutChart(chart, legendWidth(cr, chart));
  paintBackground(cr, chart);
  drawBands(cr, chart, layout);
  drawBandOverlaps(cr, chart, layout);
  drawGrid(cr, layout);
  drawSeriesLines(cr, chart, layout);
  drawSeriesMarkers(cr, chart, layout);
  drawBandLabels(cr, chart, layout);
  drawAxes(cr, layout);
  drawTitles(cr, chart, layout);
  drawLegend(cr, chart, layout);
}

void paintBackground(cairo_t *cr, const PlotChart &chart) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, chart.width, chart.height);
  cairo_fill(cr);
}

void drawBands(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  cairo_set_line_width(cr, 1);
  for (size_t i = 0; i < chart.bands.size(); ++i) {
    double left = 0, right = 0;
    if (!spanEdges(chart.bands[i].from, chart.bands[i].to, layout, left, right)) continue;
    paint::Colour tint = paint::bandTint(i);
    // Translucent, so that where bands overlap the tints add up.
    cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, 0.12);
    cairo_rectangle(cr, left, layout.top, right - left, layout.height);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, 0.55);
    for (double edge : {left, right}) {
      // A line one pixel wide is centred on its coordinates, so the half pixel makes it fill one
      // column instead of greying two: an edge at 120.3 is drawn at 120.5 and covers column 120.
      // The grid and the ticks do the same.
      cairo_move_to(cr, std::round(edge) + 0.5, layout.top);
      cairo_line_to(cr, std::round(edge) + 0.5, layout.top + layout.height);
      cairo_stroke(cr);
    }
  }
}

void drawBandOverlaps(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  for (const BandOverlap &overlap : bandOverlaps(chart.bands)) {
    double left = 0, right = 0;
    if (!spanEdges(overlap.from, overlap.to, layout, left, right)) continue;
    cairo_save(cr);
    cairo_rectangle(cr, left, layout.top, right - left, layout.height);
    cairo_clip(cr);
    paint::hatch(cr, left, layout.top, right - left, layout.height);
    cairo_restore(cr);
  }
}

void drawGrid(cairo_t *cr, const ChartLayout &layout) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.90, 0.90, 0.92);
  for (double t : ticksOf(layout.x, layout.width, kXTickSpacing)) {
    double x = std::round(layout.px(t)) + 0.5;
    cairo_move_to(cr, x, layout.top);
    cairo_line_to(cr, x, layout.top + layout.height);
    cairo_stroke(cr);
  }
  // Two y axes would give two sets of horizontal lines, so the grid follows one of them;
  // drawAxes() gives the other one tick marks.
  PlotAxis axis = layout.gridAxis();
  for (double t : ticksOf(layout.scale(axis), layout.height, kYTickSpacing)) {
    double y = std::round(layout.py(axis, t)) + 0.5;
    double shade = t == 0.0 ? 0.70 : 0.90;  // the zero line stands out
    cairo_set_source_rgb(cr, shade, shade, shade + 0.02);
    cairo_move_to(cr, layout.left, y);
    cairo_line_to(cr, layout.left + layout.width, y);
    cairo_stroke(cr);
  }
}

void drawSeriesLines(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  cairo_save(cr);
  clipToPlot(cr, layout);
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const PlotSeries &s = chart.series[i];
    paint::useSeriesLine(cr, s, i);
    // Whether the next point continues a line. A point that is not finite lifts the pen: values 1,
    // nan, 3, 4 give a move, a gap, a move and a line. A point alone between two gaps is only a
    // move, which strokes nothing.
    bool drawing = false;
    for (size_t k = 0; k < std::min(s.x.size(), s.y.size()); ++k) {
      if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) {
        drawing = false;
        continue;
      }
      double x = layout.px(s.x[k]), y = layout.py(s.axis, s.y[k]);
      if (drawing) {
        cairo_line_to(cr, x, y);
      } else {
        cairo_move_to(cr, x, y);
        drawing = true;
      }
    }
    // One stroke for the whole series, so that corners are joined and dashes run on from one
    // segment to the next.
    cairo_stroke(cr);
  }
  // Besides the clip this drops the series' dash pattern and line width, which would otherwise
  // carry over to later steps.
  cairo_restore(cr);
}

void drawSeriesMarkers(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  cairo_save(cr);
  clipToPlot(cr, layout);
  const double count = static_cast<double>(chart.series.size());
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const PlotSeries &s = chart.series[i];
    // Shares one spacing out among the series: with three of them the first markers sit at 15, 45
    // and 75 pixels, and each series repeats every 90. With no series the loop does not run, so
    // `count` is not divided by while zero.
    double offset = kMarkerSpacing * (static_cast<double>(i) + 0.5) / count;
    for (double at = offset; at < layout.width; at += kMarkerSpacing) {
      // Markers stand at fixed pixel places, not at data points, so the value is read off the line
      // there. In a gap or past the series' ends it is not a number and the marker is left out.
      double value = seriesValueAt(s, layout.x.valueAt(at / layout.width));
      if (!std::isfinite(value)) continue;
      double y = layout.py(s.axis, value);
      if (y < layout.top || y > layout.top + layout.height) continue;
      paint::drawMarker(cr, s, i, layout.left + at, y);
    }
  }
  cairo_restore(cr);
}

void drawBandLabels(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  paint::useFont(cr, Font::Normal, 11);
  const double rowHeight = 15, pad = 4;
  // Where the last label in each row ends, in pixels. Minus infinity leaves every row free for the
  // first label.
  double rowEnd[kBandLabelRows];
  std::fill(rowEnd, rowEnd + kBandLabelRows, -HUGE_VAL);
  for (size_t i = 0; i < chart.bands.size(); ++i) {
    const PlotBand &band = chart.bands[i];
    double left = 0, right = 0;
    if (!spanEdges(band.from, band.to, layout, left, right)) continue;
    // Negative for a band narrower than its padding, in which case neither label fits. Otherwise
    // the full label is tried first, then the short one.
    double room = right - left - 2 * pad;
    std::string label = paint::textWidth(cr, band.label) <= room        ? band.label
                        : paint::textWidth(cr, band.shortLabel) <= room ? band.shortLabel
                                                                        : std::string();
    if (label.empty()) continue;
    // The first row where the label clears those before it.
    int row = 0;
    while (row < kBandLabelRows && rowEnd[row] > left) ++row;
    // With all the rows taken at this place the label is dropped rather than drawn over another.
    if (row == kBandLabelRows) continue;
    double width = paint::textWidth(cr, label);
    double y = layout.top + pad + row * rowHeight;
    // A mostly opaque white box behind the text keeps it readable over grid and lines; the text is
    // a darker shade of the band's own tint.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_rectangle(cr, left + pad - 2, y - 1, width + 4, rowHeight - 2);
    cairo_fill(cr);
    paint::Colour tint = paint::bandTint(i);
    cairo_set_source_rgb(cr, tint.r * 0.6, tint.g * 0.6, tint.b * 0.6);
    paint::text(cr, label, left + pad, y + (rowHeight - 2) / 2 - 1, 0.0, 0.5);
    // The end includes the padding. A label 60 wide in a band starting at 100 ends at 168, so a
    // band starting at 150 goes one row down, while one starting at 168 can use this row again.
    rowEnd[row] = left + pad + width + pad;
  }
}

void drawAxes(cairo_t *cr, const ChartLayout &layout) {
  const double right = layout.left + layout.width, bottom = layout.top + layout.height;
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
  // Drawn after the lines and markers, so the frame lies over the ends that the clip cut off.
  cairo_rectangle(cr, layout.left + 0.5, layout.top + 0.5, layout.width, layout.height);
  cairo_stroke(cr);
  paint::useFont(cr, Font::Normal, 12);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  for (double t : ticksOf(layout.x, layout.width, kXTickSpacing)) {
    paint::text(cr, tickText(t), std::round(layout.px(t)) + 0.5, bottom + 8, 0.5, 0.0);
  }
  if (layout.units.used) {
    for (double t : ticksOf(layout.units, layout.height, kYTickSpacing)) {
      double y = std::round(layout.py(PlotAxis::Units, t)) + 0.5;
      paint::text(cr, tickText(t), layout.left - 8, y, 1.0, 0.5);
    }
  }
  if (layout.degrees.used) {
    // Off the grid when the grid follows units: a tick mark shows where.
    bool marks = layout.gridAxis() != PlotAxis::Degrees;
    for (double t : ticksOf(layout.degrees, layout.height, kYTickSpacing)) {
      double y = std::round(layout.py(PlotAxis::Degrees, t)) + 0.5;
      if (marks) {
        cairo_move_to(cr, right - 5, y);
        cairo_line_to(cr, right, y);
        cairo_stroke(cr);
      }
      paint::text(cr, tickText(t), right + 8, y, 0.0, 0.5);
    }
  }
}

void drawTitles(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  const double middle = layout.top + layout.height / 2;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  paint::useFont(cr, Font::Bold, 16);
  // Over the plot area, moved in (and cut) where it would leave the picture.
  const double margin = 8, room = chart.width - 2 * margin;
  std::string title = paint::fitted(cr, chart.title, room);
  double half = paint::textWidth(cr, title) / 2;
  // std::clamp needs its lower bound no higher than its upper one, which holds because the title
  // was first fitted to `room`, given room for at least the ellipsis. In a chart 600 wide a title
  // filling all 584 pixels has both bounds at 300.
  double centre =
      std::clamp(layout.left + layout.width / 2, margin + half, chart.width - margin - half);
  paint::text(cr, title, centre, 20, 0.5, 0.0);
  paint::useFont(cr, Font::Normal, 13);
  paint::text(cr, chart.xLabel, layout.left + layout.width / 2, chart.height - 22, 0.5, 0.0);
  struct AxisTitle {
    bool shown;
    double x;
    const char *text;
  };
  const AxisTitle titles[] = {{layout.units.used, 18, "units"},
                              {layout.degrees.used, layout.left + layout.width + 66, "degrees"}};
  for (const AxisTitle &title : titles) {
    if (!title.shown) continue;
    cairo_save(cr);
    // Moving the origin to the title's middle first makes the quarter turn go around that point,
    // so the text is simply centred on (0, 0) and reads upwards. The restore below undoes both
    // before the next title.
    cairo_translate(cr, title.x, middle);
    cairo_rotate(cr, -M_PI / 2);
    paint::text(cr, title.text, 0, 0, 0.5, 0.5);
    cairo_restore(cr);
  }
}

}  // namespace tools
#endif
