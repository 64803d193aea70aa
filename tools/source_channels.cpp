/*
 * Collects the item channels that drive a list of events, and samples one such channel at a given
 * time. The set holds channels counted from 0, position first and then rotation, which is the
 * numbering sourceValue takes.
 */
#include "tools/source_channels.h"

#include "hostsim/angle_units.h"
#include "motion/angles_from_axes.h"

namespace tools {

std::set<SourceChannel> sourceChannels(const hostsim::Scene &scene,
                                       const std::vector<hostsim::StoredEvent> &events,
                                       const std::vector<int> &channels) {
  std::set<SourceChannel> sources;
  for (const hostsim::StoredEvent &e : events) {
    ItemId source = hostsim::resolveSource(scene, e);
    if (source == 0) continue;
    for (int n : channels) {
      int channel = hostsim::sourceChannel(e.assign[n]);
      // An assigned 4 is stored as 3, which sourceValue reads as the first angle; 0 or 7 is left
      // out.
      if (channel >= 1 && channel <= 6)
        sources.insert({source, channel - 1, hostsim::readsWorld(e.assign[n])});
    }
  }
  return sources;
}

double sourceValue(hostsim::Motion &motion, ItemId source, int channel, bool world, double time_s) {
  double out[3];
  if (channel < 3) {
    motion.param(source, world ? PARAM_WORLD_POSITION : PARAM_POSITION, time_s, out);
    return out[channel];
  }
  if (!world) {
    motion.param(source, PARAM_ROTATION, time_s, out);
  } else {
    // World angles are rebuilt from the item's three axes; like the local ones, they are in
    // radians until the return converts them.
    double right[3], up[3], forward[3];
    motion.param(source, PARAM_RIGHT, time_s, right);
    motion.param(source, PARAM_UP, time_s, up);
    motion.param(source, PARAM_FORWARD, time_s, forward);
    anglesFromAxes(right, up, forward, out);
  }
  return out[channel - 3] * hostsim::kDegreesPerRadian;
}

}  // namespace tools
