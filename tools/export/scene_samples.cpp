#include "tools/export/scene_samples.h"

#include <string>

#include "tools/commands.h"
#include "tools/session/progress.h"
#include "tools/session/scoped_evaluation.h"

namespace tools {

SceneSamples sampleScene(SceneSession &session, const FrameRange &range) {
  SceneSamples samples;
  samples.range = range;
  samples.framesPerSecond = session.scene().framesPerSecond;
  for (const hostsim::Item &item : session.scene().items()) samples.items.push_back(item.id);
  const long long frames = range.count();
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
  samples.motion.assign(samples.items.size(),
                        std::vector<hostsim::LocalMotion>(static_cast<size_t>(frames)));
  hostsim::Motion &motion = session.host().motion;
  askInEvaluations(motion, samples.items.size(), frames, framesPerEvaluation(samples.items.size()),
                   [&](size_t i, long long f) {
                     samples.motion[i][static_cast<size_t>(f)] =
                         motion.finalMotion(samples.items[i], samples.timeOf(f));
                     if ((++done & 4095) == 0) progress.update(done);
                   });
  progress.update(itemFrames);
  return samples;
}

}  // namespace tools
