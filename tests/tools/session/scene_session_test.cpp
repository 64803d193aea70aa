// A scene file with its instances live: what it writes back of the module's
// blocks, and a source the scene does not hold.
#include "tools/session/scene_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/commands.h"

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

// A session that kept the keys, not the lines, takes the file's text again to
// write it: the same bytes, while the file is the one read; a file changed
// since is refused, and so is one changed with its size and write time put
// back, whose lines no longer split as read.
TEST(SceneSession, KeptNoLinesTakesTheTextAgainOnlyFromTheFileRead) {
  ScratchDir dir;
  std::string path = dir.file("scene.lws");
  const std::string text = testing_support::readFile(testing_support::kExampleScene);
  testing_support::writeFile(path, text);
  {
    tools::SceneSession session(path, {}, hostsim::TextKept::Settings);
    EXPECT_THROW(session.file().write(), std::logic_error);
    session.retakeText();
    EXPECT_EQ(session.file().write(), text);
  }
  tools::SceneSession session(path, {}, hostsim::TextKept::Settings);
  testing_support::writeFile(path, text + "\n");
  EXPECT_THROW(session.retakeText(), tools::CommandError);
  EXPECT_THROW(session.file().write(), std::logic_error);

  tools::SceneSession moved(path, {}, hostsim::TextKept::Settings);
  std::string other = text + "\n";
  // The same size, a line end moved: the first line one byte longer.
  size_t firstEnd = other.find('\n');
  other.erase(other.size() - 1);
  other.insert(firstEnd, " ");
  other.erase(other.find('\n', firstEnd + 2), 1);
  auto written = std::filesystem::last_write_time(path);
  testing_support::writeFile(path, other);
  std::filesystem::last_write_time(path, written);
  EXPECT_THROW(moved.retakeText(), tools::CommandError);
}
