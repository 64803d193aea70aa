/*
 * Bakes a plan in blocks of frames: planBake fixes the range, the items and the block length, and
 * runBake evaluates one block at a time into a single reused buffer. Each value is checked as it
 * is made, and a block goes to the outputs once all of it has passed. The outputs are finished
 * after the last block, so an exception on the way leaves them without a finish() call.
 * BakeRecorder is the output that copies everything it is given.
 */
#include "tools/bake/bake.h"

#include <algorithm>
#include <cmath>

#include "hostsim/scene/angle_units.h"
#include "hostsim/text/number_text.h"
#include "tools/commands.h"
#include "tools/session/scoped_evaluation.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

// Indexed by channel number, in the same order of position, rotation and scale as the groups in
// refuseUnstorable.
const char *const kChannelNames[] = {"X", "Y", "Z", "H", "P", "B", "scale X", "scale Y", "scale Z"};

std::string numberText(double value) {
  char text[hostsim::kNumberTextSize];
  return std::string(text, hostsim::shortestText(text, value));
}

std::string framesPerSecondText(double framesPerSecond) {
  return numberText(framesPerSecond) + " frames per second";
}

// The channel values as files carry them: rotation also in degrees, as the
// CSV and the v1 and v2 scene layouts write it.
void refuseUnstorable(const BakePlan &plan, size_t i, long long blockFirst, long long f,
                      const hostsim::LocalMotion &m) {
  const BakedItem &item = plan.items[i];
  int frame = plan.range.frame(blockFirst + f);
  const double *groups[] = {m.position.data(), m.rotation.data(), m.scale.data()};
  for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
    // c / 3 picks the group and c % 3 the component: channel 4 is rotation[1], named "P".
    double value = groups[c / 3][c % 3];
    bool angle = c >= hostsim::CH_H && c <= hostsim::CH_B;
    double shown = angle ? value * kDegreesPerRadian : value;
    // Both forms are tested because a very large finite angle in radians can overflow to infinity
    // when multiplied into degrees.
    if (std::isfinite(value) && std::isfinite(shown)) continue;
    throw UnstorableValue("cannot bake \"" + item.name + "\" at frame " + std::to_string(frame) +
                              ": its " + kChannelNames[c] + " comes to " + numberText(shown) +
                              (angle ? " degrees" : "") + ", which a scene file cannot hold",
                          i, blockFirst);
  }
}

}  // namespace

BakePlan planBake(SceneSession &session, const FrameRange &range,
                  const std::vector<ItemId> &items) {
  BakePlan plan;
  plan.range = range;
  plan.framesPerSecond = session.scene().framesPerSecond;
  // Times grow with the frame, so the ends are the largest.
  for (long long index : {0LL, range.count() - 1}) {
    double time = plan.time(index);
    // A rate of zero is caught here too: frame 0 gives NaN and any other frame infinity.
    if (!std::isfinite(time)) {
      throw CommandError("cannot bake frame " + std::to_string(range.frame(index)) + ": at " +
                         framesPerSecondText(plan.framesPerSecond) + " its time comes to " +
                         numberText(time) + " seconds, which a scene file cannot hold");
    }
  }
  // Every id asked for must exist in the scene, since the item found is used without a null check.
  for (ItemId id : items.empty() ? session.drivenItems() : items) {
    plan.items.push_back({id, session.scene().find(id)->name});
  }
  plan.blockFrames = framesPerEvaluation(plan.items.size());
  return plan;
}

// The motion is copied because runBake overwrites the block's memory with the next block.
void BakeRecorder::take(const BakeBlock &block) {
  for (size_t i = 0; i < motion.size(); ++i) {
    for (long long f = 0; f < block.frames; ++f) motion[i].push_back(block.at(i, f));
  }
}

void runBake(SceneSession &session, const BakePlan &plan, const std::vector<BakeOutput *> &outputs,
             ProgressShown shown) {
  // The host logs every call for tests; a bake keeps no log.
  session.host().services.logCalls = false;
  long long total = plan.range.count();
  size_t items = plan.items.size();
  // A block is never longer than the range: with blockFrames 64 and 10 frames in all, the buffers
  // hold 10 frames. The clamp needs a range of at least one frame.
  long long perBlock = std::clamp(plan.blockFrames, 1LL, total);
  std::vector<hostsim::LocalMotion> motion(items * static_cast<size_t>(perBlock));
  std::vector<double> times(static_cast<size_t>(perBlock));
  Progress progress("baking: item-frame", total * static_cast<long long>(items), shown);
  long long done = 0;
  // Ten frames in blocks of 4 start at 0, 4 and 8 and hold 4, 4 and 2 frames. A plan without items
  // skips the loop, but its outputs are still finished.
  for (long long first = 0; items > 0 && first < total; first += perBlock) {
    long long frames = std::min(perBlock, total - first);
    for (long long f = 0; f < frames; ++f) times[static_cast<size_t>(f)] = plan.time(first + f);
    // One evaluation, item by item (tools/session/scoped_evaluation.h).
    hostsim::Motion &host = session.host().motion;
    hostsim::Motion::Evaluation evaluation(host);
    // Results are packed without gaps in the order BakeBlock::at() reads them. In a short last
    // block the stride between items is therefore its own frame count, not perBlock.
    hostsim::LocalMotion *out = motion.data();
    for (size_t i = 0; i < items; ++i) {
      for (long long f = 0; f < frames; ++f, ++out) {
        *out = host.finalMotion(plan.items[i].item, times[static_cast<size_t>(f)]);
        refuseUnstorable(plan, i, first, f, *out);
      }
      done += frames;
      progress.update(done);
    }
    BakeBlock block{first, frames, motion.data()};
    for (BakeOutput *output : outputs) output->take(block);
  }
  for (BakeOutput *output : outputs) output->finish();
}

}  // namespace tools
