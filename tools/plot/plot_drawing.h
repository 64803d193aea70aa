// A chart drawn step by step onto a cairo drawing: the plot area's bands,
// grid, lines and markers, the axes, the titles and the legend.
#pragma once

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include "tools/plot/plot_chart.h"
#include "tools/plot/plot_layout.h"

namespace tools {

void drawChart(cairo_t *cr, const PlotChart &chart);

// The steps, in the order drawChart takes them: each later one on top.
void paintBackground(cairo_t *cr, const PlotChart &chart);
void drawBands(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);
// Hatches where bands overlap.
void drawBandOverlaps(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);
void drawGrid(cairo_t *cr, const ChartLayout &layout);
void drawSeriesLines(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);
// Markers along each line, each series' at its own places across, so that a
// line lying under others still shows.
void drawSeriesMarkers(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);
void drawBandLabels(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);
void drawAxes(cairo_t *cr, const ChartLayout &layout);
void drawTitles(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);

// The legend: the series under their axis, then the bands (plot_legend.cpp).
double legendWidth(cairo_t *cr, const PlotChart &chart);
void drawLegend(cairo_t *cr, const PlotChart &chart, const ChartLayout &layout);

}  // namespace tools
#endif
