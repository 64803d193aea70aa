#include "tools/session/source_channels.h"

#include "hostsim/scene/angle_units.h"
#include "hostsim/scene/world_angles.h"

namespace tools {

std::set<SourceChannel> sourceChannels(const hostsim::Scene &scene,
                                       const std::vector<hostsim::StoredEvent> &events,
                                       const std::vector<int> &channels,
                                       const hostsim::SourceIndex *index) {
  std::set<SourceChannel> sources;
  for (const hostsim::StoredEvent &e : events) {
    ItemId source = index ? index->resolve(e) : hostsim::resolveSource(scene, e);
    if (source == 0) continue;
    for (int n : channels) {
      int channel = hostsim::sourceChannel(e.assign[n]);
      if (channel >= 1 && channel <= 6)
        sources.insert({source, channel - 1, hostsim::readsWorld(e.assign[n])});
    }
  }
  return sources;
}

// The values are the stand-in host's own: its world angles from its own
// transforms, in degrees by the true pi. The module reads the same axes, finds
// the same angles, and crosses units by its own pi (3.14159265357989), so a
// driven channel that crosses from a rotation can stand off its source curve by
// about 3e-12 of the value: far below anything a chart shows.
double sourceValue(hostsim::Motion &motion, ItemId source, int channel, bool world, double time_s) {
  double out[3];
  if (channel < 3) {
    motion.param(source, world ? PARAM_WORLD_POSITION : PARAM_POSITION, time_s, out);
    return out[channel];
  }
  if (!world) {
    motion.param(source, PARAM_ROTATION, time_s, out);
  } else {
    hostsim::Vec3 right, up, forward;
    motion.param(source, PARAM_RIGHT, time_s, right.data());
    motion.param(source, PARAM_UP, time_s, up.data());
    motion.param(source, PARAM_FORWARD, time_s, forward.data());
    hostsim::Vec3 angles = hostsim::headingPitchBank(right, up, forward);
    for (int i = 0; i < 3; ++i) out[i] = angles[i];
  }
  return out[channel - 3] * hostsim::kDegreesPerRadian;
}

}  // namespace tools
