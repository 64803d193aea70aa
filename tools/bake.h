// Baking: every driven item's final motion (its keys, then its motion
// handlers) at every frame of a range, as CSV or as keys in the scene.
#pragma once

#include <string>
#include <vector>

#include "hostsim/motion.h"
#include "tools/frame_range.h"
#include "tools/scene_session.h"

namespace tools {

struct BakedItem {
  ItemId item = 0;
  std::string name;
  std::vector<hostsim::LocalMotion> motion;  // one per frame of the range
};

struct BakeResult {
  FrameRange range;
  double framesPerSecond = 30;
  std::vector<BakedItem> items;
};

// Evaluates the session's driven items over `range`; shows progress on a terminal.
BakeResult bakeScene(SceneSession &session, const FrameRange &range);

// One row per frame and item: frame, time, item, position, rotation in degrees, scale.
std::string bakeCsv(const BakeResult &result);

// Keys the baked motion into the session's file and removes the module's blocks
// from the baked items, so the scene plays the same without the module.
void applyBake(SceneSession &session, const BakeResult &result);

}  // namespace tools
