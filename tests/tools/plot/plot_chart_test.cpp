// Charts as PNG, SVG and PDF: units and degrees each on their own axis, lines
// that lie on each other still seen, bands behind them, host names drawn
// whatever their bytes, and a drawing that fails is an error, never a picture
// with parts missing.
#include "tools/plot/plot_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tools/commands.h"
#include "tools/plot/plot_layout.h"

namespace {

// Checks how a chart is laid out and then what is really drawn. Ticks, tick labels, file formats
// and axis ranges are tested as plain values and need no drawing library. Where cairo is built in,
// charts are drawn to PNG in memory, decoded again and searched for coloured pixels. Those tests
// work out the same layout as the drawing does, so that they know which rectangle to search. The
// last test makes the drawing fail and expects a Fault.
TEST(NiceTicks, RoundStepsAndAnEndFarFromZero) {
  EXPECT_EQ(tools::niceTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(tools::niceTicks(-1, 1, 4), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // Far from zero a step may not move a tick, and near the largest double the
  // last tick rounds to infinity: neither may keep the ticks coming.
  for (auto [low, high] : {std::pair{1e17, 1e17 + 32}, std::pair{-1e308, 1.7976931348623157e308}}) {
    // Doubles near 1e17 are 16 apart, so a range of 32 holds only three of them, far fewer than
    // the 8 ticks asked for. In the other pair high - low is itself too large for a double.
    std::vector<double> ticks = tools::niceTicks(low, high, 8);
    EXPECT_GE(ticks.size(), 1u) << low;
    EXPECT_LE(ticks.size(), 18u) << low;
    // Strictly rising: a tick that rounding left in place would show up here as a duplicate.
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]) << low;
  }
}

TEST(NiceTicks, LabelsShowWholeFramesInFull) {
  // Frame numbers can run to millions, which the usual six significant digits would turn into
  // 2e+06. Only much larger values, such as 1e12, go to an exponent.
  const std::pair<double, const char *> cases[] = {
      {0, "0"},         {2000000, "2000000"}, {-1500000000, "-1500000000"},
      {2.5, "2.5"},     {1e12, "1e+12"},      {-0.125, "-0.125"},
      {1e308, "1e+308"}};
  for (const auto &[value, text] : cases) EXPECT_EQ(tools::tickText(value), text);
}

TEST(ChartFormat, ByTheNamesEnding) {
  struct Case {
    const char *path;
    tools::ChartFormat format;
  };
  // The case of the ending does not matter, and a directory's ending is not looked at. A lone dash
  // has no ending and means PNG.
  const Case cases[] = {{"plot.png", tools::ChartFormat::Png},
                        {"-", tools::ChartFormat::Png},
                        {"dir.svg/plot.SVG", tools::ChartFormat::Svg},
                        {"plot.Pdf", tools::ChartFormat::Pdf}};
  for (const Case &c : cases) EXPECT_EQ(tools::chartFormatFor(c.path), c.format) << c.path;
  // Only the last ending counts, and it needs its dot: neither "png" nor "plot.png.txt" is taken
  // as a PNG.
  for (const char *path : {"plot", "plot.jpg", "png", "plot.png.txt"}) {
    EXPECT_THROW(tools::chartFormatFor(path), tools::UsageError) << path;
  }
}

TEST(ChartLayout, AxesThatBothCrossZeroCrossItAtOneHeight) {
  auto layoutOf = [](std::vector<double> units, std::vector<double> degrees) {
    tools::PlotChart chart;
    chart.series = {{"u", "", {0, 1}, std::move(units), false, tools::PlotAxis::Units},
                    {"d", "", {0, 1}, std::move(degrees), false, tools::PlotAxis::Degrees}};
    // A fixed legend width of 200 stands in for measured text, so this runs without cairo.
    return tools::layoutChart(chart, 200);
  };
  // Left to themselves the axes would put zero at different heights: 4 / 8 = 0.5 of the way up for
  // the units, 10 / 200 = 0.05 for the degrees. Bringing them together may widen a range but must
  // not cut off data, which the four checks on low and high hold to.
  tools::ChartLayout both = layoutOf({-4, 4}, {-10, 190});
  EXPECT_NEAR(both.py(tools::PlotAxis::Units, 0), both.py(tools::PlotAxis::Degrees, 0), 1e-9);
  EXPECT_LE(both.units.low, -4);
  EXPECT_GE(both.units.high, 4);
  EXPECT_LE(both.degrees.low, -10);
  EXPECT_GE(both.degrees.high, 190);
  // Units all above zero: each axis keeps its own range.
  tools::ChartLayout apart = layoutOf({1, 2}, {-1, 1});
  EXPECT_GT(apart.units.low, 0);
}

}  // namespace

#ifdef VESTROW_HAVE_CAIRO
#include "tests/support/png_image.h"
#include "tools/plot/chart_surface.h"
#include "tools/plot/plot_drawing.h"

namespace {

using testing_support::PngImage;
using tools::PlotAxis;

bool notWhite(uint32_t rgb) {
  return rgb != 0xffffff;
}

// The first series' blue and the second's red, as drawn at full strength.
bool blue(uint32_t rgb) {
  // The 100 is added to the red side because a subtraction of unsigned values could wrap. Greys
  // have equal parts and never pass, so text and grid lines are not taken for the series.
  return (rgb & 0xff) > ((rgb >> 16) & 0xff) + 100;
}
bool red(uint32_t rgb) {
  // The limits on green and blue keep out paler mixes with the white background: ff8080 has a
  // green of 128 and fails.
  return ((rgb >> 16) & 0xff) > 180 && ((rgb >> 8) & 0xff) < 90 && (rgb & 0xff) < 90;
}

tools::PlotSeries seriesOf(const std::string &label, PlotAxis axis, std::vector<double> y) {
  tools::PlotSeries s;
  s.label = label;
  s.axis = axis;
  // The frames are counted from y, so this must come before y is moved away.
  for (size_t i = 0; i < y.size(); ++i) s.x.push_back(static_cast<double>(i));
  s.y = std::move(y);
  return s;
}

tools::PlotChart chartOf(const std::string &name) {
  tools::PlotChart chart;
  chart.title = "\"" + name + "\" driven by Vestrow";
  chart.series = {seriesOf(name + " X", PlotAxis::Units, {0, 1, 0})};
  return chart;
}

// Where the chart's plot area and legend are, as drawChart lays them out.
tools::ChartLayout layoutOf(const tools::PlotChart &chart) {
  // Measuring the legend's text takes a cairo context, and a surface of one pixel is enough to
  // have one.
  tools::ChartSurface measure(tools::ChartFormat::Png, 1, 1, "");
  return tools::layoutChart(chart, tools::legendWidth(measure.context(), chart));
}

PngImage drawn(const tools::PlotChart &chart) {
  PngImage image = testing_support::decodePng(tools::chartBytes(chart, tools::ChartFormat::Png));
  EXPECT_TRUE(image.ok());
  return image;
}

TEST(PlotChart, DrawsNamesInTheHostsCodePageWithTitleAndLegend) {
  // The second and third names are not valid UTF-8, which cairo's text calls refuse, putting the
  // context into an error state. The last one is valid UTF-8 as it stands and must be drawn as
  // well.
  for (const char *name : {"Follower", "L\xf6wer \x80", "\x81\xff", "L\xc3\xb6wer"}) {
    SCOPED_TRACE(name);
    tools::PlotChart chart = chartOf(name);
    PngImage image = drawn(chart);
    tools::ChartLayout layout = layoutOf(chart);
    EXPECT_TRUE(image.any(0, 0, chart.width, 40, notWhite)) << "the title";
    EXPECT_TRUE(image.any(static_cast<int>(layout.legendLeft), 56, chart.width, 90, notWhite))
        << "the legend";
    EXPECT_TRUE(image.any(0, chart.height - 30, chart.width, chart.height, notWhite))
        << "the x label";
    // The vector files too, the PDF naming its document by the title.
    for (tools::ChartFormat format : {tools::ChartFormat::Svg, tools::ChartFormat::Pdf}) {
      EXPECT_NO_THROW(tools::chartBytes(chart, format)) << tools::chartFormatName(format);
    }
  }
}

TEST(PlotChart, ATitleWiderThanThePlotStaysInThePicture) {
  for (int width : {400, 700}) {
    tools::PlotChart chart = chartOf("A follower with a name as long as names go in scenes");
    chart.width = width;
    PngImage image = drawn(chart);
    EXPECT_TRUE(image.any(6, 0, width - 6, 40, notWhite)) << width;
    // The outer six pixels on each side stay blank, which shows that a long title is fitted to the
    // picture and not cut off at its edge.
    EXPECT_FALSE(image.any(0, 0, 6, 40, notWhite)) << width;
    EXPECT_FALSE(image.any(width - 6, 0, width, 40, notWhite)) << width;
  }
}

TEST(PlotChart, UnitsGoOnTheLeftAxisAndDegreesOnTheRight) {
  struct Case {
    std::vector<PlotAxis> axes;
    bool left, right;
  };
  const Case cases[] = {{{PlotAxis::Units}, true, false},
                        {{PlotAxis::Degrees}, false, true},
                        {{PlotAxis::Units, PlotAxis::Degrees}, true, true}};
  for (const Case &c : cases) {
    tools::PlotChart chart;
    for (PlotAxis axis : c.axes) chart.series.push_back(seriesOf("s", axis, {0, 250, 1000}));
    tools::ChartLayout layout = layoutOf(chart);
    EXPECT_EQ(layout.units.used, c.left);
    EXPECT_EQ(layout.degrees.used, c.right);
    PngImage image = drawn(chart);
    // Tick labels beside the plot area, below the title, above the frame ticks.
    int top = static_cast<int>(layout.top), bottom = static_cast<int>(layout.top + layout.height);
    int plotLeft = static_cast<int>(layout.left),
        plotRight = plotLeft + static_cast<int>(layout.width);
    // The strips stop short of the plot area on both sides, so that its border is not taken for a
    // label. A side without an axis has to be blank, hence the comparison with a flag.
    EXPECT_EQ(image.any(30, top, plotLeft - 2, bottom, notWhite), c.left);
    EXPECT_EQ(
        image.any(plotRight + 3, top, static_cast<int>(layout.legendLeft) - 2, bottom, notWhite),
        c.right);
  }
}

TEST(PlotChart, ALineUnderAnotherStillShowsItsMarkers) {
  tools::PlotChart chart;
  // Equal values put the second line exactly over the first, so blue can be found only if some of
  // the first is left showing.
  chart.series = {seriesOf("under", PlotAxis::Units, {0, 0, 0, 0}),
                  seriesOf("over", PlotAxis::Units, {0, 0, 0, 0})};
  tools::ChartLayout layout = layoutOf(chart);
  PngImage image = drawn(chart);
  int left = static_cast<int>(layout.left), right = left + static_cast<int>(layout.width);
  int top = static_cast<int>(layout.top), bottom = top + static_cast<int>(layout.height);
  EXPECT_TRUE(image.any(left, top, right, bottom, blue)) << "the line drawn first";
  EXPECT_TRUE(image.any(left, top, right, bottom, red)) << "the line drawn over it";
}

TEST(PlotChart, BandsTintThePlotWhereTheyCover) {
  tools::PlotChart chart;
  // 101 values give frames 0 to 100, and the line stays at 0.
  chart.series = {seriesOf("s", PlotAxis::Units, std::vector<double>(101, 0.0))};
  chart.bands = {{20, 40, "1: Lower, rate 1", "1", "[20, 40)"},
                 {30, HUGE_VAL, "2: Lower, rate 1", "2", "[30, inf)"}};
  tools::ChartLayout layout = layoutOf(chart);
  PngImage image = drawn(chart);
  // Between the grid's lines, under the band labels and away from the line at 0.
  int y = static_cast<int>(layout.top + layout.height * 0.3);
  // The three pixels added where this is used step off a grid line that may stand at the frame
  // itself.
  auto column = [&](double frame) { return static_cast<int>(layout.px(frame)); };
  EXPECT_EQ(image.pixel(column(10) + 3, y), 0xffffffu) << "before the bands";
  // The bands overlap on [30, 40), so each is sampled where it is alone: frame 25 lies only in the
  // first, frame 95 only in the second.
  uint32_t first = image.pixel(column(25) + 3, y), later = image.pixel(column(95) + 3, y);
  EXPECT_NE(first, 0xffffffu);
  EXPECT_NE(later, 0xffffffu) << "an endless band reaches the plot's end";
  EXPECT_NE(first, later) << "each band its own tint";
}

TEST(PlotChart, EveryFormatHasTheSizeAsked) {
  tools::PlotChart chart = chartOf("Follower");
  chart.width = 640;
  chart.height = 400;
  PngImage image = drawn(chart);
  EXPECT_EQ(image.width(), 640);
  EXPECT_EQ(image.height(), 400);
  std::string svg = tools::chartBytes(chart, tools::ChartFormat::Svg);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("width=\"640px\" height=\"400px\""), std::string::npos);
  std::string pdf = tools::chartBytes(chart, tools::ChartFormat::Pdf);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // One pixel asked for becomes one unit of the PDF page.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 640 400 ]"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos) << "a finished document";
}

TEST(PlotChart, ValuesAsFarApartAsDoublesGoAreDrawn) {
  tools::PlotChart chart = chartOf("Follower");
  // The distance between the first two values is about 2.8e308, more than a double holds. Scaling
  // by a plain high - low would divide by infinity and lose the line.
  chart.series[0].y = {-1e308, 1.7976931348623157e308, 0};
  tools::ChartLayout layout = layoutOf(chart);
  PngImage image = drawn(chart);
  EXPECT_TRUE(image.any(static_cast<int>(layout.left), static_cast<int>(layout.top),
                        static_cast<int>(layout.left + layout.width),
                        static_cast<int>(layout.top + layout.height), blue));
}

TEST(PlotChart, ADrawingThatFailsIsAnError) {
  // Only a Fault is caught: any other exception leaves the lambda and fails the test. The message
  // is checked by its start, since the rest depends on the cause.
  auto expectFailure = [](const std::function<void()> &draw, const char *what) {
    try {
      draw();
      ADD_FAILURE() << what << ": no error";
    } catch (const hostsim::Fault &e) {
      EXPECT_EQ(std::string(e.what()).rfind("drawing the chart failed: ", 0), 0u) << e.what();
    }
  };
  tools::PlotChart chart = chartOf("Follower");
  chart.width = 40000;  // beyond what a cairo picture holds
  expectFailure([&] { tools::chartBytes(chart, tools::ChartFormat::Png); }, "a huge PNG");
  // A vector file holds any size; a call cairo refuses fails it all the same.
  for (tools::ChartFormat format :
       {tools::ChartFormat::Png, tools::ChartFormat::Svg, tools::ChartFormat::Pdf}) {
    expectFailure(
        [&] {
          tools::ChartSurface surface(format, 100, 100, "");
          // A cairo context does not report a bad call where it is made: it keeps the error and
          // ignores what follows. The error can therefore come out only when the status is looked
          // at, here by finish at the latest.
          cairo_restore(surface.context());  // with nothing saved
          surface.finish();
        },
        tools::chartFormatName(format));
  }
}

}  // namespace

#endif
