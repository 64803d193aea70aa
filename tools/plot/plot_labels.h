// What a driven item's plot calls its lines and bands: which source drives
// each target channel ("X <- world X of Lower"), each source channel's name,
// and each event's band.
#pragma once

#include <string>
#include <vector>

#include "hostsim/files/stored_block.h"
#include "tools/plot/plot_chart.h"
#include "tools/session/source_channels.h"

namespace tools {

// An event of an instance that is on, with its number in its list.
struct PlottedEvent {
  hostsim::StoredEvent event;
  size_t number = 1;
};

// The channel's letter, X Y Z H P B for 0 to 5.
const char *channelLetter(int channel);
// "world X of Lower", "H of Upper": a source channel.
std::string sourceLabel(const hostsim::Scene &scene, const SourceChannel &source);
// Target channel `channel` and what drives it: "X <- world X of Lower",
// "H <- 10 × world X of Lower", "X <- world X of Lower (1), X of Upper (2)",
// "X (own motion)".
std::string targetLabel(const hostsim::Scene &scene, const std::vector<PlottedEvent> &events,
                        int channel);
// The event's frames as a band: "1: Lower, rate 1", noted "[10, 70), drives X, Y, Z".
PlotBand eventBand(const PlottedEvent &e);

}  // namespace tools
