/*
 * Turns a PlotChart into PNG bytes with cairo and writes them to a file. chartPng first measures
 * the finite values of the series and pads both ranges, which fixes px and py, the mappings that
 * place ticks and curves. Grid, curves, titles and legend are then painted in that order on one
 * surface. Colour, font and dashes are state of the one cairo context and carry over from step to
 * step unless saved and restored. niceTicks needs no cairo; in a build without it, chartPng just
 * throws.
 */
#include "tools/plot_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "hostsim/text/host_text.h"
#include "tools/activity.h"
#include "hostsim/io/output_file.h"
#include "tools/commands.h"

#include "hostsim/io/cairo_png.h"

namespace tools {

namespace {

// high - low, which for values far apart (-1e308 and 1e308) is beyond the
// largest double: then the half span, and `halved` says so.
double spanOf(double low, double high, bool &halved) {
  // For -1e308 and 1e308 the difference is infinite, so 1e308 comes back with `halved` set;
  // callers must double it, or halve what they divide by it.
  double span = high - low;
  halved = !std::isfinite(span);
  return halved ? high / 2 - low / 2 : span;
}

}  // namespace

std::vector<double> niceTicks(double low, double high, int count) {
  std::vector<double> ticks;
  if (!(high > low) || count < 1) return {low};
  bool halved = false;
  // With 0 to 97 and count 10, raw is 9.7 and magnitude 1; the factors 1 to 5 fall short, so step
  // is 10 and the ticks run from 0 to 90.
  double raw = spanOf(low, high, halved) / count * (halved ? 2 : 1);
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= raw) break;
  }
  // A span so small that magnitude underflows to 0, or so large that raw overflows, leaves no
  // usable step; the two ends then serve as ticks.
  if (!std::isfinite(step) || !(step > 0)) return {low, high};
  // By index, and never more than a few past `count`: far from zero, adding a
  // step to a tick may not move it, and the last one may round up to infinity.
  double first = std::ceil(low / step);
  for (int i = 0; i <= 2 * count + 2; ++i) {
    double v = (first + i) * step;
    // The tolerance keeps a last tick that rounding pushes just past `high`: 3 * 0.1 is
    // 0.30000000000000004, yet it still counts for a high of 0.3.
    if (!(v <= high + step * 1e-9) || !std::isfinite(v)) break;
    if (!ticks.empty() && v == ticks.back()) continue;
    // A rounding remainder beside zero becomes exactly 0, the value chartPng tests for to darken
    // the zero line.
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

#ifndef VESTROW_HAVE_CAIRO

std::string chartPng(const PlotChart &) {
  throw CommandError("PNG output is not available in this build (it has no cairo)");
}

#else

namespace {

// Where `v` stands from `low` (0) to `high` (1), for any finite values.
double fraction(double v, double low, double high) {
  // Numerator and denominator are halved together, so the ratio stays the same and neither
  // overflows. The range must have some width, or span is 0; Range::pad sees to that.
  bool halved = false;
  double span = spanOf(low, high, halved);
  return (halved ? v / 2 - low / 2 : v - low) / span;
}

struct Colour {
  double r, g, b;
};

// Distinct, print-friendly line colours.
const Colour kPalette[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17},
                           {1.00, 0.50, 0.05}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29},
                           {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}, {0.74, 0.74, 0.13},
                           {0.09, 0.75, 0.81}};

struct Range {
  double low = 0, high = 0;
  bool empty = true;
  void include(double v) {
    if (!std::isfinite(v)) return;
    if (empty) {
      low = high = v;
      empty = false;
    } else {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  void pad() {
    // No finite value at all gives 0 to 1. A constant line gets room on both sides: 5 becomes 4 to
    // 6, and 200 becomes 180 to 220.
    if (empty) low = 0, high = 1;
    if (high - low < 1e-12) widen(std::max(std::abs(low) * 0.1, 1.0));
  }
  // Moves both ends out by `d`, no further than the largest double.
  void widen(double d) {
    low = std::max(low - d, -std::numeric_limits<double>::max());
    high = std::min(high + d, std::numeric_limits<double>::max());
  }
};

std::string formatTick(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Host text placed by its alignment: 0 left or top, 0.5 centred, 1 right or bottom.
void text(cairo_t *cr, const std::string &s, double x, double y, double alignX, double alignY) {
  std::string utf8 = hostsim::hostTextToUtf8(s);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // Cairo draws from a pen position on the baseline, so the bearings are taken off to align the
  // inked box itself: for ink 40 wide with a bearing of 1, right-aligned at 72, the pen starts at
  // 31 and the ink spans 32 to 72.
  cairo_move_to(cr, x - e.width * alignX - e.x_bearing, y - e.height * alignY - e.y_bearing);
  cairo_show_text(cr, utf8.c_str());
}

// The surface as PNG bytes, after checking that every drawing call took.
std::string pngOf(cairo_t *cr, cairo_surface_t *surface) {
  std::string bytes, why;
  if (!hostsim::pngBytes(cr, surface, bytes, why)) {
    throw CommandError("drawing the chart failed: " + why);
  }
  return bytes;
}

}  // namespace

std::string chartPng(const PlotChart &chart) {
  const double left = 80, right = 230, top = 56, bottom = 64;
  const double plotW = chart.width - left - right, plotH = chart.height - top - bottom;
  Range xs, ys;
  for (const PlotSeries &s : chart.series) {
    for (double v : s.x) xs.include(v);
    for (double v : s.y) ys.include(v);
  }
  xs.pad();
  ys.pad();
  bool halved = false;
  double ySpan = spanOf(ys.low, ys.high, halved);
  // Five percent of the full span at either end keeps the extremes off the frame: 0 to 100 becomes
  // -5 to 105. A halved span needs twice the factor.
  ys.widen(ySpan * (halved ? 0.1 : 0.05));
  auto px = [&](double x) { return left + fraction(x, xs.low, xs.high) * plotW; };
  // Image y grows downward, so the lowest value lands at top + plotH and the highest at top.
  auto py = [&](double y) { return top + plotH - fraction(y, ys.low, ys.high) * plotH; };

  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> owned(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, chart.width, chart.height),
      cairo_surface_destroy);
  cairo_surface_t *surface = owned.get();
  std::unique_ptr<cairo_t, void (*)(cairo_t *)> drawing(cairo_create(surface), cairo_destroy);
  cairo_t *cr = drawing.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // Grid and tick labels.
  cairo_set_font_size(cr, 12);
  cairo_set_line_width(cr, 1);
  for (double t : niceTicks(xs.low, xs.high, 10)) {
    double x = std::round(px(t)) + 0.5;
    cairo_set_source_rgb(cr, 0.90, 0.90, 0.92);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, top + plotH);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    text(cr, formatTick(t), x, top + plotH + 8, 0.5, 0.0);
  }
  for (double t : niceTicks(ys.low, ys.high, 8)) {
    double y = std::round(py(t)) + 0.5;
    cairo_set_source_rgb(cr, t == 0.0 ? 0.70 : 0.90, t == 0.0 ? 0.70 : 0.90,
                         t == 0.0 ? 0.72 : 0.92);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, left + plotW, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    text(cr, formatTick(t), left - 8, y, 1.0, 0.5);
  }
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
  cairo_rectangle(cr, left + 0.5, top + 0.5, plotW, plotH);
  cairo_stroke(cr);

  // Series, clipped to the plot area.
  cairo_save(cr);
  // The x range has no margin, so curves reach the sides of the plot, and the clip keeps their
  // width inside. The restore after the loop also drops the dashes, width and join set here.
  cairo_rectangle(cr, left, top, plotW, plotH);
  cairo_clip(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const PlotSeries &s = chart.series[i];
    const Colour &c = kPalette[i % (sizeof kPalette / sizeof kPalette[0])];
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    const double dash[] = {7.0, 4.0};
    cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
    // False where the next finite sample must start a new piece, so that a gap stays open instead
    // of being bridged. Where x and y differ in length, the shorter one sets the end.
    bool drawing = false;
    for (size_t k = 0; k < std::min(s.x.size(), s.y.size()); ++k) {
      if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) {
        drawing = false;
        continue;
      }
      if (drawing) {
        cairo_line_to(cr, px(s.x[k]), py(s.y[k]));
      } else {
        cairo_move_to(cr, px(s.x[k]), py(s.y[k]));
        drawing = true;
      }
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  // Titles.
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 16);
  text(cr, chart.title, left + plotW / 2, 20, 0.5, 0.0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  text(cr, chart.xLabel, left + plotW / 2, chart.height - 22, 0.5, 0.0);
  cairo_save(cr);
  cairo_translate(cr, 22, top + plotH / 2);
  cairo_rotate(cr, -M_PI / 2);
  text(cr, chart.yLabel, 0, 0, 0.5, 0.5);
  cairo_restore(cr);

  // Legend.
  cairo_set_font_size(cr, 12);
  double ly = top + 8;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const PlotSeries &s = chart.series[i];
    const Colour &c = kPalette[i % (sizeof kPalette / sizeof kPalette[0])];
    double lx = left + plotW + 18;
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 2.5);
    const double dash[] = {7.0, 4.0};
    cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
    cairo_move_to(cr, lx, ly + 7);
    cairo_line_to(cr, lx + 30, ly + 7);
    cairo_stroke(cr);
    cairo_set_dash(cr, dash, 0, 0);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    text(cr, s.label, lx + 38, ly + 7, 0.0, 0.5);
    ly += 22;
  }

  return pngOf(cr, surface);
}

#endif

void renderChartPng(const PlotChart &chart, const std::string &path) {
  Activity drawing("drawing " + path);
  // Encoding finishes before the file is touched, so a drawing that fails writes nothing to
  // `path`.
  std::string png = chartPng(chart);
  hostsim::writeOutputFile(path, png);
}

}  // namespace tools
