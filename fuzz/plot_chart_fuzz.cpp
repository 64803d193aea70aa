// Charts from fuzzed series, bands and texts, drawn as PNG, SVG or PDF. The
// input gives the title, up to eight series of doubles (any bits: NaN,
// infinities, the largest and the smallest) on either axis, and up to four
// bands, as a plot of any scene could. Every chart must draw: chartBytes
// throwing (cairo refusing a call) or giving no file of its format aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/commands.h"
#include "tools/plot/plot_chart.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Reads from the input front to back; past its end, zeros.
struct Input {
  const uint8_t *data;
  size_t size;
  size_t at = 0;

  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string text() {
    size_t length = byte() % 48;
    std::string s;
    for (size_t i = 0; i < length && at < size; ++i) {
      char c = static_cast<char>(byte());
      if (c != '\0') s += c;  // host text is a C string
    }
    return s;
  }
  double number() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t{byte()} << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in{data, size};
  tools::PlotChart chart;
  const tools::ChartFormat formats[] = {tools::ChartFormat::Png, tools::ChartFormat::Svg,
                                        tools::ChartFormat::Pdf};
  const char *const starts[] = {"\x89PNG\r\n\x1a\n", "<?xml", "%PDF-"};
  const size_t format = in.byte() % 3;
  chart.title = in.text();
  size_t bandCount = in.byte() % 5;
  for (size_t b = 0; b < bandCount; ++b) {
    tools::PlotBand band;
    band.label = in.text();
    band.shortLabel = in.text();
    band.note = in.text();
    band.from = in.number();
    band.to = in.number();
    chart.bands.push_back(band);
  }
  size_t seriesCount = in.byte() % 9;
  for (size_t s = 0; s < seriesCount; ++s) {
    tools::PlotSeries series;
    series.label = in.text();
    series.note = in.text();
    uint8_t style = in.byte();
    series.dashed = style & 1;
    series.axis = style & 2 ? tools::PlotAxis::Degrees : tools::PlotAxis::Units;
    size_t points = in.byte() % 64;
    for (size_t k = 0; k < points; ++k) {
      series.x.push_back(in.number());
      series.y.push_back(in.number());
    }
    chart.series.push_back(series);
  }
  std::string bytes;
  try {
    bytes = tools::chartBytes(chart, formats[format]);
  } catch (const hostsim::Fault &e) {
    std::fprintf(stderr, "%s\n", e.what());
    check(false);
  }
  check(bytes.rfind(starts[format], 0) == 0);
  return 0;
}
