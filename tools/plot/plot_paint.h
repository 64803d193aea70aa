// How a chart's parts look: the series' colours and marker shapes, the bands'
// tints, and text placed by its alignment.
#pragma once

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/plot/plot_chart.h"

namespace tools::paint {

struct Colour {
  double r, g, b;
};

// Series `index`'s colour; its marker shape follows its index too.
Colour seriesColour(size_t index);
// Sets the line style of series `s`: its colour, width and dashes.
void useSeriesLine(cairo_t *cr, const PlotSeries &s, size_t index);
// Series `index`'s marker centred at (x, y): a solid shape for a solid line,
// a hollow one for a dashed line.
void drawMarker(cairo_t *cr, const PlotSeries &s, size_t index, double x, double y);
Colour bandTint(size_t index);
// Diagonal lines across the rectangle (clipped by the caller): an overlap.
void hatch(cairo_t *cr, double x, double y, double width, double height);

enum class Font { Normal, Bold };
void useFont(cairo_t *cr, Font font, double size);
// Text placed by its alignment: 0 left or top, 0.5 centred, 1 right or bottom.
// Text that is no UTF-8 is taken as host text (host_text.h).
void text(cairo_t *cr, const std::string &s, double x, double y, double alignX, double alignY);
double textWidth(cairo_t *cr, const std::string &s);
// `s` cut, whole characters at a time, with "…" at its end, to fit `width`.
std::string fitted(cairo_t *cr, const std::string &s, double width);
// `s` in lines that fit `width`, broken at spaces (a word too long cut).
std::vector<std::string> wrapped(cairo_t *cr, const std::string &s, double width);

}  // namespace tools::paint
#endif
