// A chain of driven items, each read by the next, as the commands that ask
// for many items over many frames ask it: every link's handlers run at most
// twice a time asked (once for the host's own question, once for the next
// link's), not once for every item above it in the chain. The samples of
// export and view ask at every frame, halfway between frames, and at each
// step of the search for a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/driven_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/bake/bake.h"
#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/export/viewer_data.h"
#include "tools/plot/channel_plot.h"

namespace {

using testing_support::ScratchDir;

constexpr int kLinks = 12;
constexpr int kLastFrame = 19;

// A keyed lead and kLinks followers, each taking the world position and the
// heading of the one before (the first the lead's) at every frame.
std::string chainScene() {
  std::vector<testing_support::DrivenTarget> links;
  for (int k = 1; k <= kLinks; ++k) {
    links.push_back(
        {"F" + std::to_string(k), k == 1 ? std::string("Lead") : "F" + std::to_string(k - 1)});
  }
  return testing_support::drivenScene(links, kLastFrame);
}

TEST(DrivenChain, EachLinkRunsAtMostTwiceAFrame) {
  ScratchDir dir;
  std::string path = dir.file("chain.lws");
  testing_support::writeFile(path, chainScene());
  const tools::FrameRange range{0, kLastFrame, 1};
  // The handler runs of what `ask` does.
  auto runsOf = [](tools::SceneSession &session, const std::function<void()> &ask) {
    uint64_t before = session.host().motion.handlerRuns();
    ask();
    return session.host().motion.handlerRuns() - before;
  };
  struct Case {
    const char *what;
    std::function<uint64_t(tools::SceneSession &)> runs;
  };
  const uint64_t frames = static_cast<uint64_t>(range.count());
  uint64_t times = frames;  // the times a case asks every link at
  const Case cases[] = {
      {"bake",
       [&](tools::SceneSession &session) {
         tools::BakePlan plan = tools::planBake(session, range);
         EXPECT_EQ(plan.items.size(), static_cast<size_t>(kLinks));
         return runsOf(session, [&] { tools::runBake(session, plan, {}); });
       }},
      {"the samples of export and view",
       [&](tools::SceneSession &session) {
         tools::SceneSamples samples;
         uint64_t runs = runsOf(session, [&] { samples = tools::sampleScene(session, range); });
         // Each search halves a frame's span some twenty times; the links a
         // jump passes along are searched at the same times.
         size_t searched = 0;
         for (const auto &breaks : samples.breaks) searched = std::max(searched, breaks.size());
         times = 2 * frames - 1 + 21 * searched;
         return runs;
       }},
      {"the plot of the last link",
       [&](tools::SceneSession &session) {
         ItemId last = session.findItem("F" + std::to_string(kLinks));
         return runsOf(session, [&] {
           tools::drivenItemChart(session, last, {0, 3}, range, 1100, 620,
                                  tools::ProgressShown::Never);
         });
       }},
      {"the page's world source channels and paths",
       [&](tools::SceneSession &session) {
         tools::SceneSamples samples = tools::sampleScene(session, range);
         tools::GltfAsset asset = tools::buildGltf(session, samples, tools::GltfForm::Binary);
         return runsOf(session, [&] { tools::viewerData(session, samples, asset); });
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    tools::SceneSession session(path, {});
    // The first question finds the sources by name.
    session.host().motion.finalMotion(session.findItem("F1"), 0);
    times = frames;
    uint64_t runs = c.runs(session);
    EXPECT_GE(runs, kLinks * frames);
    EXPECT_LE(runs, 2 * kLinks * times);
  }
}

}  // namespace
