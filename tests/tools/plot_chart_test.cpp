// Charts as PNG: host names drawn whatever their bytes, and a drawing that
// fails is an error, never a picture with parts missing.
#include "tools/plot_chart.h"

#include <gtest/gtest.h>

namespace {

TEST(NiceTicks, RoundStepsAndAnEndFarFromZero) {
  EXPECT_EQ(tools::niceTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(tools::niceTicks(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // Far from zero a step may not move a tick, and near the largest double the
  // last tick rounds to infinity: both once hung the plot.
  for (auto [low, high] : {std::pair{1e17, 1e17 + 32}, std::pair{-1e308, 1.7976931348623157e308}}) {
    std::vector<double> ticks = tools::niceTicks(low, high, 8);
    EXPECT_GE(ticks.size(), 1u) << low;
    EXPECT_LE(ticks.size(), 18u) << low;
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]) << low;
  }
}

}  // namespace

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <cstring>

#include "tools/commands.h"

namespace {

cairo_surface_t *decode(const std::string &png) {
  struct Reader {
    const std::string &bytes;
    size_t at = 0;
  } reader{png};
  return cairo_image_surface_create_from_png_stream(
      [](void *closure, unsigned char *data, unsigned int length) {
        auto *r = static_cast<Reader *>(closure);
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

// Whether anything but the white background stands in the box.
bool inked(cairo_surface_t *image, int x0, int y0, int x1, int y1) {
  const unsigned char *data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t argb;
      std::memcpy(&argb, data + static_cast<ptrdiff_t>(y) * stride + 4 * x, 4);
      if ((argb & 0xffffff) != 0xffffff) return true;
    }
  }
  return false;
}

tools::PlotChart chartOf(const std::string &name) {
  tools::PlotChart chart;
  chart.title = "\"" + name + "\" driven by Vestrow";
  tools::PlotSeries s;
  s.label = name + " X";
  s.x = {0, 1, 2};
  s.y = {0, 1, 0};
  chart.series = {s};
  return chart;
}

TEST(PlotChart, DrawsNamesInTheHostsCodePageWithTitleAndLegend) {
  for (const char *name : {"Follower", "L\xf6wer \x80", "\x81\xff"}) {
    SCOPED_TRACE(name);
    tools::PlotChart chart = chartOf(name);
    cairo_surface_t *image = decode(tools::chartPng(chart));
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(inked(image, 0, 0, chart.width, 40)) << "the title";
    EXPECT_TRUE(inked(image, chart.width - 200, 56, chart.width, 90)) << "the legend";
    EXPECT_TRUE(inked(image, 0, chart.height - 30, chart.width, chart.height)) << "the x label";
    cairo_surface_destroy(image);
  }
}

// Whether a pixel of the first series' blue stands in the box.
bool blueIn(cairo_surface_t *image, int x0, int y0, int x1, int y1) {
  const unsigned char *data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t argb;
      std::memcpy(&argb, data + static_cast<ptrdiff_t>(y) * stride + 4 * x, 4);
      int r = (argb >> 16) & 0xff, b = argb & 0xff;
      if (b > r + 100) return true;
    }
  }
  return false;
}

TEST(PlotChart, ValuesAsFarApartAsDoublesGoAreDrawn) {
  tools::PlotChart chart = chartOf("Follower");
  chart.series[0].y = {-1e308, 1.7976931348623157e308, 0};
  cairo_surface_t *image = decode(tools::chartPng(chart));
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // The plot area is (80, 56) to (width - 230, height - 64).
  EXPECT_TRUE(blueIn(image, 80, 56, chart.width - 230, chart.height - 64));
  cairo_surface_destroy(image);
}

TEST(PlotChart, ADrawingThatFailsIsAnError) {
  tools::PlotChart chart = chartOf("Follower");
  chart.width = 40000;  // beyond what a cairo picture holds
  try {
    tools::chartPng(chart);
    ADD_FAILURE() << "no error";
  } catch (const tools::CommandError &e) {
    EXPECT_EQ(std::string(e.what()).rfind("drawing the chart failed: ", 0), 0u) << e.what();
  }
}

}  // namespace

#endif
