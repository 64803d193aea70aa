// What `plot` draws of a driven item: each channel on the axis of its unit,
// labelled with what drives it, its events as bands, stepping where an event
// begins or ends, and lines that lie on each other said to.
#include "tools/plot/channel_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hostsim/scene/angle_units.h"
#include "tests/support/loaded_module.h"
#include "tools/plot/plot_labels.h"
#include "tools/session/source_channels.h"

namespace {

using testing_support::ScratchDir;
using tools::PlotAxis;

// Builds charts of a driven item from the example scene, or from edited copies of it, and compares
// the series, labels, notes and bands with expected values. chartOf takes a scene's path, so a
// test that changes the scene first passes the text through exampleWith and writes it to a scratch
// directory. The points are then read back from the series, where a step is two points at one x.
// The label test at the end needs no scene file: it hands events straight to targetLabel.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// The example with the lines from `from` (a line of the file, whole) on replaced.
std::string exampleWith(const std::vector<std::pair<std::string, std::string>> &changes) {
  std::string text = testing_support::readFile(kExample);
  for (const auto &[from, to] : changes) {
    // Each change replaces the first match in the text as already changed. Listing the same pair
    // twice therefore changes the first two places: once the first is replaced it no longer
    // matches.
    size_t at = text.find(from);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The check on
    // the next line then keeps replace from throwing at npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

tools::PlotChart chartOf(const std::string &scene, const std::vector<int> &channels,
                         const std::string &frames = "", const std::string &item = "Follower") {
  tools::SceneSession session(scene, {});
  // An empty `frames` leaves the range to the scene, which for the example is frames 0 to 200.
  tools::FrameRange range = tools::chooseFrameRange(frames, session.scene());
  return tools::drivenItemChart(session, session.findItem(item), channels, range, 1100, 620,
                                tools::ProgressShown::Never);
}

// The values of `series` at `x`, in the order drawn: two at a step.
std::vector<double> valuesAt(const tools::PlotSeries &series, double x) {
  std::vector<double> values;
  for (size_t i = 0; i < series.x.size(); ++i) {
    // Compared exactly: the result is empty unless a point was stored at this very x.
    if (series.x[i] == x) values.push_back(series.y[i]);
  }
  return values;
}

TEST(DrivenItemPlot, ChannelsOnTheAxisOfTheirUnitNamedForWhatDrivesThem) {
  // No channels named: the chart takes the four that the events drive, then the three source
  // channels they read.
  tools::PlotChart chart = chartOf(kExample, {});
  std::vector<std::pair<std::string, PlotAxis>> lines;
  for (const tools::PlotSeries &s : chart.series) {
    lines.push_back({s.label, s.axis});
    // Only the source lines are dashed, and they are the ones without an arrow in their label.
    EXPECT_EQ(s.dashed, s.label.find(" <- ") == std::string::npos) << s.label;
  }
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, PlotAxis>>{
                       {"X <- world X of Lower", PlotAxis::Units},
                       {"Y <- world Y of Lower", PlotAxis::Units},
                       {"Z <- world Z of Lower", PlotAxis::Units},
                       {"H <- 10 × world X of Lower", PlotAxis::Degrees},
                       {"world X of Lower", PlotAxis::Units},
                       {"world Y of Lower", PlotAxis::Units},
                       {"world Z of Lower", PlotAxis::Units}}));
  ASSERT_EQ(chart.bands.size(), 2u);
  // An event's length is its source frames over its rate: the first runs 60 / 1 = 60 frames from
  // 10 to 70, the second (0 - 60) / -0.5 = 120 frames from 80 to 200.
  EXPECT_EQ(chart.bands[0].from, 10);
  EXPECT_EQ(chart.bands[0].to, 70);
  EXPECT_EQ(chart.bands[0].label, "1: Lower, rate 1");
  EXPECT_EQ(chart.bands[0].note, "[10, 70), drives X, Y, Z");
  EXPECT_EQ(chart.bands[1].label, "2: Lower, rate -0.5");
  EXPECT_EQ(chart.bands[1].note, "[80, 200), drives H");
}

TEST(DrivenItemPlot, NamesInTheHostsCodePageAreShownAsItDoes) {
  ScratchDir dir;
  std::string scene = dir.file("names.lws");
  // The bone and both events' source names must change together, or the events would name no item.
  // The file gets the single byte f6, while the labels expected below are UTF-8.
  testing_support::writeFile(
      scene,
      exampleWith({{"AddNullObject 10000001 Follower\n", "AddNullObject 10000001 F\xf6llower\n"},
                   {"BoneName Lower\n", "BoneName L\xf6wer\n"},
                   {"1\nLower\n", "1\nL\xf6wer\n"},
                   {"1\nLower\n", "1\nL\xf6wer\n"}}));
  tools::PlotChart chart = chartOf(scene, {0}, "", "F\xf6llower");
  EXPECT_EQ(chart.title, "\"Föllower\" driven by Vestrow, frames 0 to 200");
  EXPECT_EQ(chart.series[0].label, "X <- world X of Löwer");
  EXPECT_EQ(chart.series[1].label, "world X of Löwer");
  EXPECT_EQ(chart.bands[0].label, "1: Löwer, rate 1");
}

TEST(DrivenItemPlot, StepsWhereAnEventBeginsAndEndsBetweenFramesOrOnThem) {
  tools::SceneSession session(kExample, {});
  hostsim::Motion &motion = session.host().motion;
  ItemId lower = session.findItem("Lower");
  auto lowerWorldX = [&](double frame) {
    double world[3];
    // Motion takes seconds, hence the division by 30 frames a second.
    motion.param(lower, PARAM_WORLD_POSITION, frame / 30.0, world);
    return world[0];
  };
  // The follower's own X is 3; the first event copies the bone's world X ten
  // frames late over [10, 70).
  for (const char *frames : {"0:200", "0:200:7"}) {
    SCOPED_TRACE(frames);
    tools::PlotChart chart = chartOf(kExample, {0}, frames);
    const tools::PlotSeries &x = chart.series[0];
    // Just before the edge, then at it: a step, at the edge's frame exactly.
    EXPECT_EQ(valuesAt(x, 10), (std::vector<double>{3, lowerWorldX(0)}));
    std::vector<double> end = valuesAt(x, 70);
    ASSERT_EQ(end.size(), 2u);
    // Just before 70 the event still copies the bone near frame 60, so this value gets a
    // tolerance. At 70 the event is over, its range being half open, and the item's own 3 is back.
    EXPECT_NEAR(end[0], lowerWorldX(60), 1e-9);
    EXPECT_EQ(end[1], 3);
    // Equal neighbours count as sorted, so the two points of a step pass.
    EXPECT_TRUE(std::is_sorted(x.x.begin(), x.x.end()));
  }
}

TEST(DrivenItemPlot, LinesEqualOverTheRangeAreNotedInTheLegend) {
  ScratchDir dir;
  // One event over the whole range, copying the bone as it moves.
  std::string scene = dir.file("copy.lws");
  // The first event now puts source frame 0 at frame 0 at rate 1, so target and source agree at
  // each frame of the plot. The second moves to [300, 301), past the end of the range at 200.
  testing_support::writeFile(scene, exampleWith({{"10 0 60 1.000000\n", "0 0 300 1.000000\n"},
                                                 {"80 60 0 -0.500000\n", "300 0 1 1.000000\n"}}));
  tools::PlotChart chart = chartOf(scene, {0, 1, 2});
  std::vector<std::pair<std::string, std::string>> notes;
  for (const tools::PlotSeries &s : chart.series) notes.push_back({s.label, s.note});
  // The note goes on the later of two equal lines, here the source, and names the earlier by its
  // channel alone.
  EXPECT_EQ(notes, (std::vector<std::pair<std::string, std::string>>{{"X <- world X of Lower", ""},
                                                                     {"Y <- world Y of Lower", ""},
                                                                     {"Z <- world Z of Lower", ""},
                                                                     {"world X of Lower", "= X"},
                                                                     {"world Y of Lower", "= Y"},
                                                                     {"world Z of Lower", "= Z"}}));
}

TEST(PlotLabels, WhatDrivesATargetChannel) {
  hostsim::Scene scene;
  ItemId arm = scene.add(hostsim::ItemKind::Object, "Arm");
  scene.add(hostsim::ItemKind::Bone, "Upper", 0, arm);
  scene.add(hostsim::ItemKind::Bone, "L\xf6wer", 0, arm);
  // Sets the assignment of the first channel only, which is the one targetLabel is asked about
  // below.
  auto event = [](const char *source, int32_t xAssign, double amplitude) {
    hostsim::StoredEvent e;
    e.itemType = 1;  // bone
    e.sourceName = source;
    e.assign[0] = xAssign;
    e.amplitude[0] = amplitude;
    return e;
  };
  // Added to a channel's number to mean its world value: 8 | 1 is world X, while 4 alone is H.
  const int world = 8;
  struct Case {
    // Each event comes with its number in the list. The label shows numbers only when the events
    // differ in what they drive from, grouping those that agree: 1 and 3 before 2.
    std::vector<tools::PlottedEvent> events;
    const char *label;
  };
  const Case cases[] = {
      {{}, "X (own motion)"},
      {{{event("L\xf6wer", world | 1, 1), 1}}, "X <- world X of Löwer"},
      {{{event("Upper", 4, -0.5), 2}}, "X <- -0.5 × H of Upper"},
      {{{event("Upper", 7, 1), 1}}, "X (own motion)"},
      {{{event("Nobody", 1, 1), 1}}, "X <- X of Nobody (no such item)"},
      {{{event("Upper", 1, 1), 1}, {event("Upper", 1, 1), 3}}, "X <- X of Upper"},
      {{{event("Upper", 1, 1), 1}, {event("L\xf6wer", world | 2, 1), 2}, {event("Upper", 1, 1), 3}},
       "X <- X of Upper (1, 3), world Y of Löwer (2)"},
  };
  for (const Case &c : cases) EXPECT_EQ(tools::targetLabel(scene, c.events, 0), c.label);
}

}  // namespace
