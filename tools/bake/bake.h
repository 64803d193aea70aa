// Baking: every driven item's final motion (its keys, then its motion
// handlers) at every frame of a range. The motion is made in blocks of frames
// and handed to the outputs block by block, so the memory a bake takes does
// not grow with its frame count.
#pragma once

#include <string>
#include <vector>

#include "hostsim/evaluation/motion.h"
#include "tools/commands.h"
#include "tools/session/frame_range.h"
#include "tools/session/progress.h"
#include "tools/session/scene_session.h"

namespace tools {

struct BakedItem {
  ItemId item = 0;
  std::string name;
};

// What a bake covers: the session's driven items in scene order, or the items asked for.
struct BakePlan {
  FrameRange range;
  double framesPerSecond = 30;
  std::vector<BakedItem> items;
  // Frames in every block but the last: blocks stay near a fixed size in
  // memory whatever the count of items. Each block is one evaluation
  // (tools/session/scoped_evaluation.h): in a cycle of driven items, where blocks
  // begin decides what the items give.
  long long blockFrames = 1;
  // A frame's time in seconds.
  double time(long long index) const { return range.frame(index) / framesPerSecond; }
};

// The plan for baking `items` of `session` (empty: its driven items) over
// `range`. Throws CommandError for a range whose frames' times a scene file
// cannot hold (beyond any double).
BakePlan planBake(SceneSession &session, const FrameRange &range,
                  const std::vector<ItemId> &items = {});

// The motion of frames [first, first + frames) of the range for every item.
struct BakeBlock {
  long long first = 0;  // index into the range
  long long frames = 0;
  const hostsim::LocalMotion *motion = nullptr;  // item by item, frames in order
  const hostsim::LocalMotion &at(size_t item, long long f) const {
    return motion[item * static_cast<size_t>(frames) + static_cast<size_t>(f)];
  }
};

// Where a bake's blocks go, in frame order.
class BakeOutput {
 public:
  virtual ~BakeOutput() = default;
  virtual void take(const BakeBlock &block) = 0;
  // After the last block: what is still being made is written.
  virtual void finish() {}
};

// Keeps every frame's motion in memory: for checks on small bakes.
class BakeRecorder : public BakeOutput {
 public:
  explicit BakeRecorder(const BakePlan &plan) : motion(plan.items.size()) {}
  void take(const BakeBlock &block) override;
  std::vector<std::vector<hostsim::LocalMotion>> motion;  // [item][frame index]
};

// A value no scene file can hold, found at the plan's item `item` in the block
// that starts at frame index `blockFirst`.
struct UnstorableValue : CommandError {
  UnstorableValue(const std::string &message, size_t item, long long blockFirst)
      : CommandError(message), item(item), blockFirst(blockFirst) {}
  size_t item;
  long long blockFirst;
};

// Evaluates the plan block by block, each block in one evaluation item by
// item, gives every block to each of `outputs`, then finishes them. Throws
// UnstorableValue naming the item, the frame and the channel of the first
// value a scene file cannot hold (not finite, in units or in degrees); no
// output has seen the block that holds it.
void runBake(SceneSession &session, const BakePlan &plan, const std::vector<BakeOutput *> &outputs,
             ProgressShown progress = ProgressShown::OnTerminal);

}  // namespace tools
