// Every item's final motion (keys, then the module's handlers) at every frame
// of a range: what `export` and `view` write out.
#pragma once

#include <vector>

#include "hostsim/evaluation/motion.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"

namespace tools {

struct SceneSamples {
  FrameRange range;
  double framesPerSecond = 30;
  std::vector<ItemId> items;                              // every item, in scene order
  std::vector<std::vector<hostsim::LocalMotion>> motion;  // [item][frame of the range]

  double timeOf(long long frameIndex) const { return range.frame(frameIndex) / framesPerSecond; }
};

// Most item-frames one command holds (about 1.4 GB of motion); more is refused
// with a message that says so, before any work.
constexpr long long kMaxItemFrames = 20'000'000;

// Samples the session's scene over `range`, item by item; shows progress on a
// terminal. Throws CommandError when the scene is too large for the range.
SceneSamples sampleScene(SceneSession &session, const FrameRange &range);

}  // namespace tools
