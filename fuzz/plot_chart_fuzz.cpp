// Charts from fuzzed series and texts, drawn as PNG. The input gives the
// title, a label and up to eight series of doubles (any bits: NaN, infinities,
// the largest and the smallest), as a plot of any scene could. Every chart
// must draw: chartPng throwing (cairo refusing a call) or giving no PNG aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/commands.h"
#include "tools/plot_chart.h"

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
  chart.title = in.text();
  chart.yLabel = in.text();
  size_t seriesCount = in.byte() % 9;
  for (size_t s = 0; s < seriesCount; ++s) {
    tools::PlotSeries series;
    series.label = in.text();
    series.dashed = in.byte() & 1;
    size_t points = in.byte() % 64;
    for (size_t k = 0; k < points; ++k) {
      series.x.push_back(in.number());
      series.y.push_back(in.number());
    }
    chart.series.push_back(series);
  }
  std::string png;
  try {
    png = tools::chartPng(chart);
  } catch (const tools::CommandError &) {
    check(false);
  }
  check(png.rfind("\x89PNG\r\n\x1a\n", 0) == 0);
  return 0;
}
