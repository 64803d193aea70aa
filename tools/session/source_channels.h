// The source channels a driven item's events read, as the module reads them:
// for target channel n an event names a source channel (1 to 6: X Y Z H P B)
// in world terms or relative to the source's parent.
#pragma once

#include <set>
#include <tuple>
#include <vector>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/stored_block.h"
#include "tools/session/scene_session.h"

namespace tools {

// (source item, source channel 0 to 5, world) read by `events` for any of the
// target `channels` (0 to 5), sources that resolve only; through `index`
// (of the same scene) when given, for a caller that asks of many lists.
using SourceChannel = std::tuple<ItemId, int, bool>;
std::set<SourceChannel> sourceChannels(const hostsim::Scene &scene,
                                       const std::vector<hostsim::StoredEvent> &events,
                                       const std::vector<int> &channels,
                                       const hostsim::SourceIndex *index = nullptr);

// One source channel at `time_s`: units for X Y Z, degrees for H P B.
double sourceValue(hostsim::Motion &motion, ItemId source, int channel, bool world, double time_s);

}  // namespace tools
