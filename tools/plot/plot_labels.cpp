/*
 * Turns stored events into the texts and bands a plot shows. An event's assignment for a target
 * channel is decoded to a source channel, 1 to 6, or to nothing; targetLabel() collects these over
 * all the events for one channel, while eventBand() lists the channels a single event drives.
 */
#include "tools/plot/plot_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hostsim/text/host_text.h"

namespace tools {

namespace {

const char *const kLetters[] = {"X", "Y", "Z", "H", "P", "B"};

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// What drives target channel `channel` in `e`: "10 × world X of Lower", or ""
// for nothing.
std::string drivenBy(const hostsim::Scene &scene, const hostsim::StoredEvent &e, int channel) {
  int source = hostsim::sourceChannel(e.assign[channel]);
  // Source channels count from 1 and the letters from 0, hence the `source - 1` below. Anything
  // outside 1 to 6 drives nothing.
  if (source < 1 || source > 6) return "";
  std::string text = e.amplitude[channel] == 1.0 ? "" : number(e.amplitude[channel]) + " × ";
  text +=
      std::string(hostsim::readsWorld(e.assign[channel]) ? "world " : "") + kLetters[source - 1];
  text += " of " + hostsim::hostTextToUtf8(e.sourceName);
  // The name is still shown when the source cannot be resolved, with a remark beside it.
  if (hostsim::resolveSource(scene, e) == 0) text += " (no such item)";
  return text;
}

}  // namespace

const char *channelLetter(int channel) {
  // Not checked: `channel` must be 0 to 5.
  return kLetters[channel];
}

std::string sourceLabel(const hostsim::Scene &scene, const SourceChannel &source) {
  const auto &[item, channel, world] = source;
  // The item must be in the scene, since what find() returns is used without a check.
  return std::string(world ? "world " : "") + kLetters[channel] + " of " +
         hostsim::hostTextToUtf8(scene.find(item)->name);
}

std::string targetLabel(const hostsim::Scene &scene, const std::vector<PlottedEvent> &events,
                        int channel) {
  // Each way of driving the channel, with the numbers of the events that drive it so.
  std::vector<std::pair<std::string, std::string>> ways;
  // Events are grouped by their text, in order of first appearance. If events 1 and 3 read world X
  // of Lower and event 2 reads X of Upper, the label is "X <- world X of Lower (1, 3), X of Upper
  // (2)".
  for (const PlottedEvent &e : events) {
    std::string way = drivenBy(scene, e.event, channel);
    if (way.empty()) continue;
    auto same =
        std::find_if(ways.begin(), ways.end(), [&](const auto &w) { return w.first == way; });
    std::string numberText = std::to_string(e.number);
    if (same == ways.end()) {
      ways.push_back({way, numberText});
    } else {
      same->second += ", " + numberText;
    }
  }
  std::string label = kLetters[channel];
  if (ways.empty()) return label + " (own motion)";
  label += " <- ";
  for (size_t i = 0; i < ways.size(); ++i) {
    if (i > 0) label += ", ";
    label += ways[i].first;
    // Event numbers only help to tell several ways apart, so a single way goes without them.
    if (ways.size() > 1) label += " (" + ways[i].second + ")";
  }
  return label;
}

PlotBand eventBand(const PlottedEvent &e) {
  hostsim::Coverage cover = hostsim::coverageOf(e.event);
  PlotBand band;
  band.from = cover.from;
  // An endless event gets an infinite end; overlaps can be worked out with it as it is, and
  // drawing cuts it to the frames shown.
  band.to = cover.endless ? HUGE_VAL : cover.to;
  band.shortLabel = std::to_string(e.number);
  band.label = band.shortLabel + ": " + hostsim::hostTextToUtf8(e.event.sourceName) + ", rate " +
               number(e.event.playRate);
  std::string drives;
  for (int n = 0; n < 6; ++n) {
    int source = hostsim::sourceChannel(e.event.assign[n]);
    if (source >= 1 && source <= 6) drives += std::string(drives.empty() ? "" : ", ") + kLetters[n];
  }
  band.note = hostsim::coverageText(cover) + ", drives " + (drives.empty() ? "nothing" : drives);
  return band;
}

}  // namespace tools
