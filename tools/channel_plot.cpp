/*
 * Turns channel letters into numbers and plots an item's final channels beside the source channels
 * that drive them. The plotted channels are settled first, since the set of sources is worked out
 * from them. One walk over the range then feeds each value to a series builder, which thins long
 * curves to suit the picture's width. Builders stand in one fixed order, targets first and then
 * sources in set order; the frame loop and the finishing loops both rely on it.
 */
#include "tools/channel_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "hostsim/scene/angle_units.h"
#include "hostsim/files/stored_block.h"
#include "tools/channel_plot_series.h"
#include "tools/commands.h"
#include "tools/plot_chart.h"
#include "tools/source_channels.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;
using hostsim::StoredEvent;
// The index is the channel number used throughout: 0 to 2 are positions, 3 to 5 rotations.
const char *const kChannels[] = {"X", "Y", "Z", "H", "P", "B"};

}  // namespace

// Letters are taken one by one in either case, with commas and spaces skipped, so "xyz" and "X, Y,
// Z" give the same list. The order of first mention is kept and repeats are dropped: "h,x,H" gives
// {3, 0}.
std::vector<int> parseChannels(const std::string &text) {
  std::vector<int> channels;
  for (char c : text) {
    if (c == ',' || c == ' ') continue;
    int found = -1;
    for (int n = 0; n < 6; ++n) {
      // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
      if (std::toupper(static_cast<unsigned char>(c)) == kChannels[n][0]) found = n;
    }
    if (found < 0) {
      throw CommandError(std::string("unknown channel '") + c + "': use X, Y, Z, H, P, B");
    }
    if (std::find(channels.begin(), channels.end(), found) == channels.end()) {
      channels.push_back(found);
    }
  }
  if (channels.empty()) throw CommandError("no channels to plot");
  return channels;
}

std::string plotDrivenItem(SceneSession &session, ItemId target, const std::vector<int> &requested,
                           const FrameRange &range, const std::string &png, ProgressShown shown) {
  std::vector<StoredEvent> events = storedEvents(session, target);
  std::vector<int> channels = requested;
  if (channels.empty()) {
    for (int n = 0; n < 6; ++n) {
      for (const StoredEvent &e : events) {
        int channel = hostsim::sourceChannel(e.assign[n]);
        // Source channels 0 and 7 do not count as driving. One event that drives channel n is
        // enough, and the break keeps n from being added twice.
        if (channel != 0 && channel != 7) {
          channels.push_back(n);
          break;
        }
      }
    }
    // With nothing driven, all six are plotted rather than an empty chart.
    if (channels.empty()) channels = {0, 1, 2, 3, 4, 5};
  }

  // Source channels that drive the plotted ones.
  std::set<SourceChannel> sources = sourceChannels(session.scene(), events, channels);

  session.host().services.logCalls = false;
  const std::string &name = session.scene().find(target)->name;
  PlotChart chart;
  chart.title = "\"" + name + "\" driven by Vestrow, frames " + std::to_string(range.first) +
                " to " + std::to_string(range.last);
  chart.yLabel = "units; degrees for H, P, B";
  std::vector<PlotSeries> targetSeries(channels.size());
  for (size_t i = 0; i < channels.size(); ++i)
    targetSeries[i].label = name + " " + kChannels[channels[i]];
  std::vector<PlotSeries> sourceSeries;
  for (const auto &[source, channel, world] : sources) {
    PlotSeries s;
    s.label = session.scene().find(source)->name + (world ? " world " : " ") + kChannels[channel];
    s.dashed = true;
    sourceSeries.push_back(std::move(s));
  }
  double fps = session.scene().framesPerSecond;
  long long frames = range.count();
  // Twice as many spans as the picture has pixels across: every column's
  // lowest and highest point are drawn, however many frames it covers.
  size_t spans = static_cast<size_t>(2 * chart.width);
  // Each builder is a copy of one empty prototype, all with the same range and spans.
  std::vector<PlotSeriesBuilder> builders(
      targetSeries.size() + sourceSeries.size(),
      PlotSeriesBuilder(range.first, range.last, frames, spans));
  Progress progress("plotting: frame", frames, shown);
  for (long long f = 0; f < frames; ++f) {
    int frame = range.frame(f);
    double time_s = frame / fps;
    hostsim::LocalMotion m = session.host().motion.finalMotion(target, time_s);
    for (size_t i = 0; i < channels.size(); ++i) {
      int n = channels[i];
      // Rotations are held in radians and shown in degrees; n = 4 reads rotation[1].
      builders[i].add(frame, n < 3 ? m.position[n] : m.rotation[n - 3] * kDegreesPerRadian);
    }
    // Source builders follow the target ones: with three channels plotted, the first source is
    // builder 3.
    size_t k = channels.size();
    for (const auto &[source, channel, world] : sources) {
      builders[k++].add(frame, sourceValue(session.host().motion, source, channel, world, time_s));
    }
    // Reports at every 1024th frame only; the call after the loop brings the count to its end.
    if ((f & 1023) == 0) progress.update(f);
  }
  progress.update(frames);
  // Must come before the series are copied into the chart, as finish() is what gives them their
  // points.
  for (size_t i = 0; i < targetSeries.size(); ++i) builders[i].finish(targetSeries[i]);
  for (size_t k = 0; k < sourceSeries.size(); ++k) {
    builders[targetSeries.size() + k].finish(sourceSeries[k]);
  }
  chart.series = targetSeries;
  chart.series.insert(chart.series.end(), sourceSeries.begin(), sourceSeries.end());
  renderChartPng(chart, png);
  char summary[256];
  std::snprintf(summary, sizeof summary, "%zu channel%s of \"%s\", %zu source channel%s",
                channels.size(), channels.size() == 1 ? "" : "s", name.c_str(), sources.size(),
                sources.size() == 1 ? "" : "s");
  return summary;
}

}  // namespace tools
