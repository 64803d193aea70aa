#include "tools/channel_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "hostsim/angle_units.h"
#include "hostsim/stored_block.h"
#include "motion/angles_from_axes.h"
#include "tools/commands.h"
#include "tools/plot_chart.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;
using hostsim::StoredEvent;
const char *const kChannels[] = {"X", "Y", "Z", "H", "P", "B"};

}  // namespace

std::vector<int> parseChannels(const std::string &text) {
  std::vector<int> channels;
  for (char c : text) {
    if (c == ',' || c == ' ') continue;
    int found = -1;
    for (int n = 0; n < 6; ++n) {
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

namespace {

// The events stored for `item`, in all its blocks of the module.
std::vector<StoredEvent> storedEvents(SceneSession &session, ItemId item) {
  std::vector<StoredEvent> events;
  for (const hostsim::HandlerBlock &block : session.file().handlerBlocks()) {
    if (block.item != item || block.serverName != session.serverName()) continue;
    hostsim::StoredBlock stored = hostsim::readStoredBlock(block.lines);
    events.insert(events.end(), stored.events.begin(), stored.events.end());
  }
  return events;
}

// One source channel as the module reads it: world or parent-relative.
double sourceValue(hostsim::Motion &motion, ItemId source, int channel, bool world, double time_s) {
  double out[3];
  if (channel < 3) {
    motion.param(source, world ? PARAM_WORLD_POSITION : PARAM_POSITION, time_s, out);
    return out[channel];
  }
  if (!world) {
    motion.param(source, PARAM_ROTATION, time_s, out);
  } else {
    double right[3], up[3], forward[3];
    motion.param(source, PARAM_RIGHT, time_s, right);
    motion.param(source, PARAM_UP, time_s, up);
    motion.param(source, PARAM_FORWARD, time_s, forward);
    anglesFromAxes(right, up, forward, out);
  }
  return out[channel - 3] * kDegreesPerRadian;
}

}  // namespace

std::string plotDrivenItem(SceneSession &session, ItemId target, const std::vector<int> &requested,
                           const FrameRange &range, const std::string &png) {
  std::vector<StoredEvent> events = storedEvents(session, target);
  std::vector<int> channels = requested;
  if (channels.empty()) {
    for (int n = 0; n < 6; ++n) {
      for (const StoredEvent &e : events) {
        int channel = hostsim::sourceChannel(e.assign[n]);
        if (channel != 0 && channel != 7) {
          channels.push_back(n);
          break;
        }
      }
    }
    if (channels.empty()) channels = {0, 1, 2, 3, 4, 5};
  }

  // Source channels that drive the plotted ones: (source, channel, world).
  std::set<std::tuple<ItemId, int, bool>> sources;
  for (const StoredEvent &e : events) {
    ItemId source = hostsim::resolveSource(session.scene(), e);
    if (source == 0) continue;
    for (int n : channels) {
      int channel = hostsim::sourceChannel(e.assign[n]);
      if (channel >= 1 && channel <= 6)
        sources.insert({source, channel - 1, hostsim::readsWorld(e.assign[n])});
    }
  }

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
  for (long long f = 0; f < range.count(); ++f) {
    int frame = range.frame(f);
    double time_s = frame / fps;
    hostsim::LocalMotion m = session.host().motion.finalMotion(target, time_s);
    for (size_t i = 0; i < channels.size(); ++i) {
      int n = channels[i];
      targetSeries[i].x.push_back(frame);
      targetSeries[i].y.push_back(n < 3 ? m.position[n] : m.rotation[n - 3] * kDegreesPerRadian);
    }
    size_t k = 0;
    for (const auto &[source, channel, world] : sources) {
      sourceSeries[k].x.push_back(frame);
      sourceSeries[k].y.push_back(
          sourceValue(session.host().motion, source, channel, world, time_s));
      ++k;
    }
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
