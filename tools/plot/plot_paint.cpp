/*
 * The pens, shapes and text helpers that the plot and its legend share. Colours, marker shapes and
 * tints follow from an index alone, so a series or band looks alike wherever it is drawn with the
 * same index. The helpers change the context's colour, width, dash and font and do not put them
 * back; text is measured and drawn in the font last set, so useFont() comes before both.
 */
#include "tools/plot/plot_paint.h"

#ifdef VESTROW_HAVE_CAIRO
#include <cmath>

#include "hostsim/text/host_text.h"

namespace tools::paint {

namespace {

// Distinct, print-friendly line colours.
const Colour kPalette[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17},
                           {1.00, 0.50, 0.05}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29},
                           {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}, {0.74, 0.74, 0.13},
                           {0.09, 0.75, 0.81}};
constexpr size_t kColours = sizeof kPalette / sizeof kPalette[0];
const Colour kTints[] = {
    {0.25, 0.45, 0.90}, {0.95, 0.60, 0.15}, {0.30, 0.70, 0.35}, {0.70, 0.35, 0.80}};
constexpr size_t kTintCount = sizeof kTints / sizeof kTints[0];

constexpr int kShapes = 5;
constexpr double kMarkerRadius = 4.5;

// The shape's outline around (x, y): circle, square, triangle up, diamond,
// triangle down; past the palette's end the shapes shift, so that colour and
// shape together stay apart.
void shapePath(cairo_t *cr, size_t index, double x, double y) {
  const double r = kMarkerRadius;
  // Series 10 has the colour of series 0 again, but (10 + 1) % 5 gives it the square instead of
  // the circle. Colour and shape together first repeat at series 50.
  switch ((index + index / kColours) % kShapes) {
    case 0:
      // Without a new sub-path cairo would join the arc to the current point, if there is one,
      // with a straight line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      break;
    case 1:
      cairo_rectangle(cr, x - r * 0.85, y - r * 0.85, r * 1.7, r * 1.7);
      break;
    case 2:
      cairo_move_to(cr, x, y - r * 1.1);
      cairo_line_to(cr, x + r, y + r * 0.75);
      cairo_line_to(cr, x - r, y + r * 0.75);
      cairo_close_path(cr);
      break;
    case 3:
      cairo_move_to(cr, x, y - r * 1.2);
      cairo_line_to(cr, x + r, y);
      cairo_line_to(cr, x, y + r * 1.2);
      cairo_line_to(cr, x - r, y);
      cairo_close_path(cr);
      break;
    default:
      cairo_move_to(cr, x, y + r * 1.1);
      cairo_line_to(cr, x + r, y - r * 0.75);
      cairo_line_to(cr, x - r, y - r * 0.75);
      cairo_close_path(cr);
      break;
  }
}

void setColour(cairo_t *cr, const Colour &c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

}  // namespace

Colour seriesColour(size_t index) {
  return kPalette[index % kColours];
}

void useSeriesLine(cairo_t *cr, const PlotSeries &s, size_t index) {
  setColour(cr, seriesColour(index));
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double dash[] = {7.0, 4.0};
  // A count of 0 turns dashing off, so a solid series also clears what a dashed one before it has
  // set.
  cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
}

void drawMarker(cairo_t *cr, const PlotSeries &s, size_t index, double x, double y) {
  // The series' dashes may still be set and would break up the small outline.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, 1.5);
  shapePath(cr, index, x, y);
  // A dashed series gets a hollow marker: white inside, so that lines beneath do not show through,
  // with the outline in its colour.
  if (s.dashed) {
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    setColour(cr, seriesColour(index));
  }
  // Keeps the path, which the stroke below needs for the outline.
  cairo_fill_preserve(cr);
  setColour(cr, seriesColour(index));
  cairo_stroke(cr);
}

Colour bandTint(size_t index) {
  // The tints repeat, so band 4 looks like band 0.
  return kTints[index % kTintCount];
}

// The lines overrun the rectangle to the left and right, so the caller clips to it first.
void hatch(cairo_t *cr, double x, double y, double width, double height) {
  const double spacing = 8;
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.35, 0.35, 0.45, 0.35);
  // Lines rising to the right, from below the left edge to past the right one.
  for (double start = x - height; start < x + width; start += spacing) {
    cairo_move_to(cr, start, y + height);
    cairo_line_to(cr, start + height, y);
  }
  cairo_stroke(cr);
}

void useFont(cairo_t *cr, Font font, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         font == Font::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void text(cairo_t *cr, const std::string &s, double x, double y, double alignX, double alignY) {
  std::string utf8 = hostsim::hostTextToUtf8(s);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // The bearing is the way from cairo's text origin to the ink. Centred on x 100, ink 40 wide with
  // a bearing of 1 starts from origin 79 and covers 80 to 120.
  cairo_move_to(cr, x - e.width * alignX - e.x_bearing, y - e.height * alignY - e.y_bearing);
  cairo_show_text(cr, utf8.c_str());
}

double textWidth(cairo_t *cr, const std::string &s) {
  std::string utf8 = hostsim::hostTextToUtf8(s);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // The advance, unlike the ink's width, counts spaces at the end; the legend needs that to place
  // a note after a label and two spaces.
  return e.x_advance;
}

std::string fitted(cairo_t *cr, const std::string &s, double width) {
  if (textWidth(cr, s) <= width) return s;
  const std::string ellipsis = "\xe2\x80\xa6";
  // Cut as UTF-8, where the bytes of one character can be told from the next.
  std::string cut = hostsim::hostTextToUtf8(s);
  while (!cut.empty()) {
    // Drop one whole UTF-8 character: its continuation bytes, then its lead.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xc0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    if (textWidth(cr, cut + ellipsis) <= width) break;
  }
  // If not even one character fits, the ellipsis alone is returned, whatever its width.
  return cut + ellipsis;
}

std::vector<std::string> wrapped(cairo_t *cr, const std::string &s, double width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  // At `start == s.size()` one more pass is made, so an empty text, or one ending in a space,
  // still yields its last, empty word.
  while (start <= s.size()) {
    size_t space = s.find(' ', start);
    if (space == std::string::npos) space = s.size();
    std::string word = s.substr(start, space - start);
    start = space + 1;
    std::string longer = line.empty() ? word : line + " " + word;
    // A word that begins a line is taken even if too wide, as no break could help it; fitted()
    // then cuts it when the line is stored.
    if (line.empty() || textWidth(cr, longer) <= width) {
      line = longer;
    } else {
      lines.push_back(fitted(cr, line, width));
      line = word;
    }
  }
  lines.push_back(fitted(cr, line, width));
  return lines;
}

}  // namespace tools::paint
#endif
