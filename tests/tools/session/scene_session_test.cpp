// A scene file with its instances live: what it writes back of the module's
// blocks, a source the scene does not hold, the text taken again or set
// aside for writing, and the instances put back as earlier blocks say.
#include "tools/session/scene_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "hostsim/diagnostics.h"
#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/text_sink.h"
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

// A session that set its text aside writes the text it read, edits and all,
// however the file changes after, and as often as asked, a piece at a time
// or, for baked motion, the text taken back whole: between writes it keeps
// the keys alone.
TEST(SceneSession, TextSetAsideWritesTheSceneReadWhateverTheFileBecomes) {
  ScratchDir dir;
  std::string path = dir.file("scene.lws");
  const std::string text = testing_support::readFile(testing_support::kExampleScene);
  testing_support::writeFile(path, text);
  std::unique_ptr<tools::SceneSession> session =
      tools::SceneSession::withTextAside(path, {}, dir.path());
  ASSERT_TRUE(session->textAside());
  EXPECT_FALSE(session->textAside()->inMemory());
  EXPECT_THROW(session->file().write(), std::logic_error)
      << "the motion blocks' lines are given back";
  testing_support::writeFile(path, "LWSC\n3\n");
  for (int time = 0; time < 2; ++time) {
    hostsim::StringSink out;
    session->writeScene(out);
    EXPECT_EQ(out.text, text);
    EXPECT_THROW(session->file().write(), std::logic_error);
  }
  std::vector<std::string> lines = testing_support::vestrowBlockOf(session->file());
  lines.back() += " ";
  session->file().setHandlerLines(session->bindings()[0].block, lines);
  hostsim::StringSink edited;
  session->writeScene(edited);
  EXPECT_EQ(testing_support::vestrowBlockOf(hostsim::readSceneText(edited.text).file), lines);
  // Baked motion, whose place the lines given back do not keep, takes the
  // whole text back to be written.
  hostsim::SceneRead whole = hostsim::readSceneText(edited.text);
  hostsim::BakedMotion motion;
  motion.frames = {0, 1};
  motion.values = {{1, 2, 3, 0, 0, 0, 1, 1, 1}, {2, 3, 4, 0, 0, 0, 1, 1, 1}};
  const ItemId arm = session->findItem("Arm");
  whole.file.bakeMotion(arm, motion, 30);
  session->file().bakeMotion(arm, motion, 30);
  hostsim::StringSink baked;
  session->writeScene(baked);
  EXPECT_EQ(baked.text, whole.file.write());
  EXPECT_THROW(session->file().write(), std::logic_error);
}

#ifndef _WIN32
// Where no scratch file can be made the text stays in memory, and a warning says so.
TEST(SceneSession, TextAsideWithNowhereToGoStaysInMemory) {
  const char *temporary = std::getenv("TMPDIR");
  const std::string before = temporary ? temporary : "";
  setenv("TMPDIR", "/nonexistent-vestrow-folder", 1);
  std::vector<std::string> warnings;
  {
    hostsim::WarningScope listen([&](const hostsim::Warning &w) { warnings.push_back(w.text); });
    tools::TextAside aside("LWSC\n3\n", "/nonexistent-vestrow-folder/too");
    EXPECT_TRUE(aside.inMemory());
    EXPECT_EQ(aside.text(), "LWSC\n3\n");
  }
  if (temporary) {
    setenv("TMPDIR", before.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/nonexistent-vestrow-folder/too"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("the scene's text stays in memory"), std::string::npos) << warnings[0];
}
#endif

// Earlier edits put back bring their instances back: an instance added since
// is gone, and the one read is loaded again from its block.
TEST(SceneSession, HandlersPutBackAreThoseTheBlocksHold) {
  tools::SceneSession session(testing_support::kExampleScene, {});
  const hostsim::HandlerBlockEdits asRead = session.file().handlerBlockEdits();
  const ItemId follower = session.findItem("Follower");
  const hostsim::LocalMotion driven = session.host().motion.finalMotion(follower, 1.0);
  session.instanceOf(session.findItem("Arm"));
  session.saveInstances();
  ASSERT_EQ(session.drivenItems().size(), 2u);
  session.restoreHandlers(asRead);
  EXPECT_EQ(session.drivenItems(), std::vector<ItemId>{follower});
  EXPECT_EQ(session.host().motion.finalMotion(follower, 1.0).position, driven.position);
  session.saveInstances();
  EXPECT_EQ(session.file().write(), testing_support::readFile(testing_support::kExampleScene));
}
