/*
 * Evaluates each item's final motion at each frame of a range and keeps it all in memory:
 * motion[i] belongs to items[i] and holds one entry per frame. The amount is checked before any of
 * that room is reserved.
 */
#include "tools/scene_samples.h"

#include <string>

#include "tools/commands.h"
#include "tools/progress.h"

namespace tools {

SceneSamples sampleScene(SceneSession &session, const FrameRange &range) {
  SceneSamples samples;
  samples.range = range;
  samples.framesPerSecond = session.scene().framesPerSecond;
  for (const hostsim::Item &item : session.scene().items()) samples.items.push_back(item.id);
  const long long frames = range.count();
  // The range 1:10:3 has 4 frames, so 5 items make 20 item-frames.
  const long long itemFrames = frames * static_cast<long long>(samples.items.size());
  if (itemFrames > kMaxItemFrames) {
    throw CommandError(std::to_string(samples.items.size()) + " items over " +
                       std::to_string(frames) + " frames are more than " +
                       std::to_string(kMaxItemFrames) +
                       " item-frames; give a shorter --frames range or a larger step");
  }
  // The host logs every call for tests; sampling keeps no log.
  session.host().services.logCalls = false;
  Progress progress("sampling: item-frame", itemFrames);
  long long done = 0;
  samples.motion.resize(samples.items.size());
  for (size_t i = 0; i < samples.items.size(); ++i) {
    std::vector<hostsim::LocalMotion> &motion = samples.motion[i];
    motion.reserve(static_cast<size_t>(frames));
    for (long long f = 0; f < frames; ++f) {
      // f is an index from 0 into the range, not a frame number.
      motion.push_back(session.host().motion.finalMotion(samples.items[i], samples.timeOf(f)));
    }
    // Progress moves one item at a time, by its whole frame count.
    done += frames;
    progress.update(done);
  }
  return samples;
}

}  // namespace tools
