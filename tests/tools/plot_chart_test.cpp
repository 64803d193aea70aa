// Charts as PNG: host names drawn whatever their bytes, and a drawing that
// fails is an error, never a picture with parts missing.
#include "tools/plot_chart.h"

#include <gtest/gtest.h>

namespace {

// A range of 10 with 5 steps asked for gives a step of 2, and a range of 2 with 4 steps gives 0.5.
// Both ends are ticks themselves when they fall on a step.
TEST(NiceTicks, RoundStepsAndAnEndFarFromZero) {
  EXPECT_EQ(tools::niceTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(tools::niceTicks(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // Far from zero a step may not move a tick, and near the largest double the
  // last tick rounds to infinity: neither may keep the ticks coming.
  for (auto [low, high] : {std::pair{1e17, 1e17 + 32}, std::pair{-1e308, 1.7976931348623157e308}}) {
    // Near 1e17 neighbouring doubles are 16 apart, so a step of 32 / 8 = 4 added to a tick would
    // give the same tick again. In the second pair high - low itself overflows to infinity.
    std::vector<double> ticks = tools::niceTicks(low, high, 8);
    EXPECT_GE(ticks.size(), 1u) << low;
    // Eight is what was asked for, not a promise: rounding the step may give more ticks, and 18 is
    // the bound that shows the loop ended.
    EXPECT_LE(ticks.size(), 18u) << low;
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]) << low;
  }
}

}  // namespace

#ifdef VESTROW_HAVE_CAIRO
#include "tests/support/png_image.h"
#include "tools/commands.h"

namespace {

using testing_support::PngImage;

// The background is pure white, so a single differing pixel, even the soft edge of a letter,
// proves that something was drawn.
bool notWhite(uint32_t rgb) {
  return rgb != 0xffffff;
}

// The first series' blue.
bool blue(uint32_t rgb) {
  return (rgb & 0xff) > ((rgb >> 16) & 0xff) + 100;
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
    PngImage image = testing_support::decodePng(tools::chartBytes(chart, tools::ChartFormat::Png));
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(image.any(0, 0, chart.width, 40, notWhite)) << "the title";
    EXPECT_TRUE(image.any(chart.width - 200, 56, chart.width, 90, notWhite)) << "the legend";
    EXPECT_TRUE(image.any(0, chart.height - 30, chart.width, chart.height, notWhite))
        << "the x label";
  }
}

TEST(PlotChart, ValuesAsFarApartAsDoublesGoAreDrawn) {
  tools::PlotChart chart = chartOf("Follower");
  chart.series[0].y = {-1e308, 1.7976931348623157e308, 0};
  PngImage image = testing_support::decodePng(tools::chartBytes(chart, tools::ChartFormat::Png));
  ASSERT_TRUE(image.ok());
  // The plot area is (80, 56) to (width - 230, height - 64).
  EXPECT_TRUE(image.any(80, 56, chart.width - 230, chart.height - 64, blue));
}

TEST(PlotChart, ADrawingThatFailsIsAnError) {
  tools::PlotChart chart = chartOf("Follower");
  chart.width = 40000;  // beyond what a cairo picture holds
  try {
    tools::chartBytes(chart, tools::ChartFormat::Png);
    ADD_FAILURE() << "no error";
  } catch (const tools::CommandError &e) {
    EXPECT_EQ(std::string(e.what()).rfind("drawing the chart failed: ", 0), 0u) << e.what();
  }
}

}  // namespace

#endif
