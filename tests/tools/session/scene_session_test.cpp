// A scene file with its instances live: what it writes back of the module's
// blocks, and a source the scene does not hold.
#include "tools/session/scene_session.h"

#include <gtest/gtest.h>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"

namespace {

using testing_support::ScratchDir;

TEST(SceneSession, WritesBackWhatTheModuleSavesAndNothingElse) {
  tools::SceneSession session(testing_support::kExampleScene, {});
  ASSERT_EQ(session.drivenItems(), std::vector<ItemId>{session.findItem("Follower")});
  // Evaluating resolves the names; saving puts the module's own lines back.
  session.host().motion.finalMotion(session.findItem("Follower"), 1.0);
  session.saveInstances();
  EXPECT_EQ(session.file().write(), testing_support::readFile(testing_support::kExampleScene));
}

TEST(SceneSession, ASourceMissingFromTheSceneKeepsItsName) {
  std::vector<std::string> lines{"1 1",        "1",          "Ghost Bone", "10 0 60 1.000000",
                                 "9 1.000000", "0 1.000000", "0 1.000000", "0 1.000000",
                                 "0 1.000000", "0 1.000000"};
  ScratchDir dir;
  std::string path = dir.file("ghost.lws");
  testing_support::writeFile(path, testing_support::exampleWithBlock(lines));
  tools::SceneSession session(path, {});
  ItemId follower = session.findItem("Follower");
  hostsim::LocalMotion own = hostsim::keyedMotion(session.scene(), follower, 0.5);
  // The event is active and reads nothing (the stand-in host answers zeros for no item).
  EXPECT_EQ(session.host().motion.finalMotion(follower, 0.5).position[0], 0.0);
  EXPECT_EQ(own.position[0], 3.0);
  session.saveInstances();
  EXPECT_EQ(testing_support::vestrowBlockOf(session.file()), lines);
}

}  // namespace
