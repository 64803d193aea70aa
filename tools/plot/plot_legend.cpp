// The legend: a section per axis with its series, each drawn as its line and
// marker beside its label and note, then the bands with their tints and, where
// bands overlap, the hatching. Labels too long for the legend wrap.
#include "tools/plot/plot_drawing.h"

#ifdef VESTROW_HAVE_CAIRO
#include <algorithm>
#include <vector>

#include "tools/plot/plot_paint.h"

namespace tools {

namespace {

using paint::Font;

constexpr double kSample = 30, kSampleGap = 8;  // a line's sample and the gap after it
constexpr double kIndent = kSample + kSampleGap;
constexpr double kRowHeight = 20, kLineHeight = 15, kHeaderHeight = 24;
// Limits on the width the legend asks for; layoutChart() may still give it less.
constexpr double kMaxWidth = 420, kMinWidth = 140;
constexpr double kFontSize = 12;

// One entry of the legend, before wrapping. `index` is the place in the chart's own list, because
// colour, marker shape and tint are chosen by it; headers and the overlap row do not use it.
struct LegendRow {
  enum Kind { Header, Series, Band, Overlap } kind;
  std::string text, note;
  size_t index = 0;  // the series' or the band's
};

// Both measuring and drawing start from this list, so the width asked for fits the rows that are
// drawn.
std::vector<LegendRow> legendRows(const PlotChart &chart) {
  std::vector<LegendRow> rows;
  struct Section {
    PlotAxis axis;
    const char *header;
  };
  for (const Section &section : {Section{PlotAxis::Units, "units, left axis"},
                                 Section{PlotAxis::Degrees, "degrees, right axis"}}) {
    bool headed = false;
    for (size_t i = 0; i < chart.series.size(); ++i) {
      const PlotSeries &s = chart.series[i];
      if (s.axis != section.axis) continue;
      // The header is added with the first series found for the axis, so an axis without series
      // gets no section.
      if (!headed) rows.push_back({LegendRow::Header, section.header, "", 0});
      headed = true;
      rows.push_back({LegendRow::Series, s.label, s.note, i});
    }
  }
  if (chart.bands.empty()) return rows;
  rows.push_back({LegendRow::Header, "events", "", 0});
  for (size_t i = 0; i < chart.bands.size(); ++i) {
    rows.push_back({LegendRow::Band, chart.bands[i].label, chart.bands[i].note, i});
  }
  // The hatching is explained only if some bands overlap.
  if (!bandOverlaps(chart.bands).empty()) {
    rows.push_back({LegendRow::Overlap, "overlap: the later event drives", "", 0});
  }
  return rows;
}

void useRowFont(cairo_t *cr, const LegendRow &row) {
  paint::useFont(cr, row.kind == LegendRow::Header ? Font::Bold : Font::Normal, kFontSize);
}

double indentOf(const LegendRow &row) {
  return row.kind == LegendRow::Header ? 0 : kIndent;
}

// What a row shows on each of its lines: the label wrapped, then the note,
// on the label's last line where it fits there.
struct RowLines {
  // Has at least one line, even for an empty text, so its last line can be taken without a check.
  std::vector<std::string> label;
  bool noteApart = false;
};

RowLines rowLines(cairo_t *cr, const LegendRow &row, double room) {
  // Widths depend on the font set in the context, so it is chosen before anything is measured.
  useRowFont(cr, row);
  RowLines lines{paint::wrapped(cr, row.text, room), false};
  if (!row.note.empty()) {
    // The two spaces are the gap drawRowText() leaves between label and note; both must use the
    // same gap, or a note found to fit would be cut.
    lines.noteApart = paint::textWidth(cr, lines.label.back() + "  " + row.note) > room;
  }
  return lines;
}

double rowHeight(const LegendRow &row, const RowLines &lines) {
  if (row.kind == LegendRow::Header) return kHeaderHeight;
  size_t count = lines.label.size() + (lines.noteApart ? 1 : 0);
  // The first line takes a full row and each further one a little less: a label of two lines with
  // its note apart makes three lines, 20 + 2 * 15 = 50 pixels.
  return kRowHeight + kLineHeight * static_cast<double>(count - 1);
}

// `y` is the middle of the row's first line, so the sample stays beside that line when the label
// wraps.
void drawSample(cairo_t *cr, const PlotChart &chart, const LegendRow &row, double x, double y) {
  if (row.kind == LegendRow::Band || row.kind == LegendRow::Overlap) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y - 6, kSample, 12);
    // The hatch lines run past their rectangle and cairo_paint() fills all it can reach, so both
    // depend on this clip for their shape.
    cairo_clip(cr);
    if (row.kind == LegendRow::Overlap) {
      paint::hatch(cr, x, y - 6, kSample, 12);
    } else {
      paint::Colour tint = paint::bandTint(row.index);
      cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, 0.25);
      cairo_paint(cr);
    }
    cairo_restore(cr);
    return;
  }
  const PlotSeries &s = chart.series[row.index];
  // The same pen, index and marker as in the plot, so the sample shows the series' colour, dashes
  // and shape.
  paint::useSeriesLine(cr, s, row.index);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + kSample, y);
  cairo_stroke(cr);
  paint::drawMarker(cr, s, row.index, x + kSample / 2, y);
}

void drawRowText(cairo_t *cr, const LegendRow &row, const RowLines &lines, double x, double y,
                 double room) {
  useRowFont(cr, row);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  for (size_t i = 0; i < lines.label.size(); ++i) {
    paint::text(cr, lines.label[i], x, y + kLineHeight * static_cast<double>(i), 0.0, 0.5);
  }
  if (row.note.empty()) return;
  double noteY = y + kLineHeight * static_cast<double>(lines.label.size() - 1);
  double noteX = x;
  if (lines.noteApart) {
    noteY += kLineHeight;
  } else {
    noteX += paint::textWidth(cr, lines.label.back() + "  ");
  }
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  // The note gets what is left of the row, which on the label's last line is less than `room`; a
  // longer one is cut with an ellipsis.
  paint::text(cr, paint::fitted(cr, row.note, x + room - noteX), noteX, noteY, 0.0, 0.5);
}

}  // namespace

// The width at which the widest row fits on one line, held between 140 and 420 pixels. The layout
// then limits it to 35% of the chart, 280 pixels in a chart 800 wide, and longer rows wrap.
double legendWidth(cairo_t *cr, const PlotChart &chart) {
  double widest = kMinWidth;
  for (const LegendRow &row : legendRows(chart)) {
    useRowFont(cr, row);
    std::string shown = row.note.empty() ? row.text : row.text + "  " + row.note;
    widest = std::max(widest, indentOf(row) + paint::textWidth(cr, shown) + 4);
  }
  return std::min(widest, kMaxWidth);
}

void drawLegend(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout) {
  const std::vector<LegendRow> rows = legendRows(chart);
  const double x = layout.legendLeft, bottom = chart.height - 8;
  double y = layout.top;
  for (size_t r = 0; r < rows.size(); ++r) {
    const LegendRow &row = rows[r];
    const double room = layout.legendWidth - indentOf(row);
    RowLines lines = rowLines(cr, row, room);
    double height = rowHeight(row, lines);
    // Keeps a row's height free for the closing line, so the check stops one row early. The last
    // row needs no closing line after it and is drawn without the check. The number given counts
    // rows, headers among them: stopping at row 9 of 12 says 3 more.
    if (y + height + kRowHeight > bottom && r + 1 < rows.size()) {
      paint::useFont(cr, Font::Normal, kFontSize);
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      paint::text(cr, "\xe2\x80\xa6 and " + std::to_string(rows.size() - r) + " more", x,
                  y + kRowHeight / 2, 0.0, 0.5);
      return;
    }
    // The first line's middle: a header sits low, above its rows.
    double first =
        row.kind == LegendRow::Header ? y + kHeaderHeight - kRowHeight / 2 : y + kRowHeight / 2;
    if (row.kind != LegendRow::Header) drawSample(cr, chart, row, x, first);
    drawRowText(cr, row, lines, x + indentOf(row), first, room);
    y += height;
  }
}

}  // namespace tools
#endif
