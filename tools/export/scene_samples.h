// Every item's final motion (keys, then the module's handlers) at every frame
// of a range, and where it breaks between frames: what `export` and `view`
// write out.
//
// Where the motion halfway between two frames stands off the line between
// them, the span is searched for a break:
// - a jump (an event's start or end, a stepped key, a repeat's wrap, a
//   reset): halving the span again and again towards the larger change, a
//   change of that size stays within a millionth of a frame. It keeps the
//   motion just before it and at it;
// - a bend (a key, or a behaviour's end, between frames): the motion turns
//   sharply at one point. It keeps the motion there.
// So a reader that interpolates the keys linearly neither ramps across the
// frame before a jump nor cuts the corner of a bend.
#pragma once

#include <algorithm>
#include <vector>

#include "hostsim/evaluation/motion.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"

namespace tools {

struct MotionBreak {
  long long after = 0;  // the frame index it follows; it lies before the next one
  bool jump = true;     // else a bend: one point, `before` and `at` alike
  double beforeFrame = 0, atFrame = 0;
  hostsim::LocalMotion before, at;
  bool atNextFrame = false;  // it falls on frame index after + 1: `at` is that frame's
};

struct SceneSamples {
  FrameRange range;
  double framesPerSecond = 30;
  std::vector<ItemId> items;                              // the items sampled, in scene order
  std::vector<std::vector<hostsim::LocalMotion>> motion;  // [item][frame of the range]
  std::vector<std::vector<MotionBreak>> breaks;           // [item], in time order

  double timeOf(long long frameIndex) const { return range.frame(frameIndex) / framesPerSecond; }
};

// Most item-frames one command holds (about 1.4 GB of motion); more is refused
// with a message that says so, before any work.
constexpr long long kMaxItemFrames = 20'000'000;

// Samples the session's scene over `range`, item by item; shows progress on a
// terminal. Throws CommandError when the scene is too large for the range.
SceneSamples sampleScene(SceneSession &session, const FrameRange &range);

// The same in blocks of items, each about 4 MB of motion, handed to `take`
// with the index of its first item in scene order and dropped after: what
// one block holds is all the motion held at a time.
template <typename Take>
void sampleSceneInBlocks(SceneSession &session, const FrameRange &range, Take &&take);

// Items `first` to `first + count` of the scene in scene order.
SceneSamples sampleItems(SceneSession &session, const FrameRange &range, size_t first,
                         size_t count);
// The items named, in the order given.
SceneSamples sampleItems(SceneSession &session, const FrameRange &range,
                         const std::vector<ItemId> &items);
// How many items a block of sampleSceneInBlocks holds over `frames` frames.
size_t itemsPerBlock(long long frames);
// Throws CommandError past kMaxItemFrames.
void refuseTooManyItemFrames(size_t items, const FrameRange &range);

template <typename Take>
void sampleSceneInBlocks(SceneSession &session, const FrameRange &range, Take &&take) {
  const size_t items = session.scene().items().size();
  refuseTooManyItemFrames(items, range);
  const size_t block = itemsPerBlock(range.count());
  for (size_t first = 0; first < items || first == 0; first += block) {
    take(sampleItems(session, range, first, std::min(block, items - first)), first);
    if (items == 0) break;
  }
}

}  // namespace tools
