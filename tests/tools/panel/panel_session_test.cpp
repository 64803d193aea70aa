// A scripted panel on a scene: the example's script builds the example's
// event list, and the panel opens on the scene evaluated at its frame.
#include "tools/panel/panel_session.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/session/scene_session.h"

namespace {

using testing_support::ScratchDir;

TEST(PanelScriptExample, BuildsTheExamplesEventListFromScratch) {
  ScratchDir dir;
  std::string path = dir.file("empty.lws");
  testing_support::writeFile(path, testing_support::exampleWithBlock({}));
  tools::SceneSession session(path, {});
  std::string script = testing_support::readFile(VESTROW_SOURCE_DIR "/examples/arm-follow.panel");
  tools::PanelOutcome outcome =
      tools::playPanel(session, session.findItem("Follower"), script, "arm-follow.panel", "");
  tools::SceneSession original(testing_support::kExampleScene, {});
  EXPECT_EQ(outcome.blockLines, testing_support::vestrowBlockOf(original.file()));
}

TEST(PanelSession, OpensOnTheSceneEvaluatedAtItsFrame) {
  // Event 1 follows Upper's X on frames 10 up to 30, event 2 Lower's from frame 50.
  std::vector<std::string> lines{"1 2", "1", "Upper", "10 0 20 1.000000"};
  for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "1 1.000000" : "0 1.000000");
  lines.insert(lines.end(), {"1", "Lower", "50 0 20 1.000000"});
  for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "1 1.000000" : "0 1.000000");
  ScratchDir dir;
  std::string scene = dir.file("two-sources.lws");
  testing_support::writeFile(scene, testing_support::exampleWithBlock(lines));
  struct Case {
    std::optional<int> frame;
    const char *used;  // the source of the event active there
  } cases[] = {{std::nullopt, nullptr}, {15, "Upper"}, {55, "Lower"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame.value_or(-1));
    tools::SceneSession session(scene, {});
    ItemId follower = session.findItem("Follower");
    std::string list = dir.file("list.evl");
    tools::playPanel(session, follower, "file " + list + "\npress Save\nok\n", "script", "",
                     c.frame);
    // The file names each source by its id, which the module finds when it
    // first evaluates.
    std::string text = testing_support::readFile(list);
    for (const char *source : {"Upper", "Lower"}) {
      std::string entry = "\n1 " + std::to_string(session.findItem(source)) + "\n";
      EXPECT_NE(text.find(testing_support::asWritten(entry)), std::string::npos) << text;
    }
    const ItemId *used = session.host().handler().listUsedItems(session.instanceOf(follower));
    EXPECT_EQ(used[0], c.used ? session.findItem(c.used) : 0u);
  }
}

}  // namespace
