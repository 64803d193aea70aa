// Items named on the command line and in panel scripts, as a user types
// them: a name two items hold is refused, and ids work wherever names do.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/loaded_module.h"
#include "tests/tools/command_run.h"

namespace {

using testing_support::readFile;
using testing_support::runCommand;
using testing_support::ScratchDir;
using testing_support::writeFile;

// Runs bake and panel through runCommand on the example scene, or on copies of it edited as text
// in a scratch folder, and checks the exit status and what was printed. The edited copies set up
// what the example lacks: two items of one name, and a scene with nothing to bake. Messages are
// compared whole, so a reworded one fails here.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// The example with its follower named "Arm" as well.
std::string twoArms(const ScratchDir &dir) {
  std::string scene = readFile(kExample);
  const std::string follower = "AddNullObject 10000001 Follower";
  // The follower's line must stand in the example exactly as spelled above: if find misses it,
  // replace throws std::out_of_range.
  scene.replace(scene.find(follower), follower.size(), "AddNullObject 10000001 Arm");
  writeFile(dir.file("arms.lws"), scene);
  return dir.file("arms.lws");
}

TEST(ItemNamesCommand, ANameTwoItemsHoldIsRefusedAndTheirIdsTellThemApart) {
  ScratchDir dir;
  const std::string scene = twoArms(dir);
  const std::string refusal =
      "vestrow-host: \"Arm\" names 2 items: object \"Arm\" (10000000), object \"Arm\" (10000001); "
      "give one by its id\n";
  testing_support::CommandOutcome r = runCommand({"bake", scene, "--items", "Arm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal);
  r = runCommand({"panel", scene, "--item", "Arm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal);
  // Frames 0:0 is a single frame, so each id gives one row. Both rows say Arm, and only the id and
  // x, 0 against 3, tell them apart.
  r = runCommand({"bake", scene, "--items", "10000000,10000001", "--frames", "0:0", "--jobs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz\n"
            "0,0,10000000,Arm,0,0,0,0,0,0,1,1,1\n"
            "0,0,10000001,Arm,3,0,0,0,0,0,1,1,1\n");
}

TEST(ItemNamesCommand, APanelScriptPicksByIdAndANearMissSaysHowItMisses) {
  ScratchDir dir;
  writeFile(dir.file("id.panel"), "set Item type = Bone\npick 40010000\nok\n");
  testing_support::CommandOutcome r =
      runCommand({"panel", kExample, "--item", "Follower", "--script", dir.file("id.panel")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The pick is the script's second line, which the message must name. A name that is wrong only
  // by case is refused, not picked.
  writeFile(dir.file("case.panel"), "set Item type = Bone\npick lower\nok\n");
  r = runCommand({"panel", kExample, "--item", "Follower", "--script", dir.file("case.panel")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vestrow-host: " + dir.file("case.panel") +
                       " line 2: item list beside \"Item list\" has no item named \"lower\"; "
                       "\"Lower\" differs from it only by case\n");
  r = runCommand({"bake", kExample, "--items", "Folower"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "vestrow-host: the scene has no item named \"Folower\"; closest: \"Follower\", \"Lower\"\n");
}

// Nothing to bake is no error, but the report says why and what would bake.
TEST(ItemNamesCommand, ABakeOfASceneNothingDrivesSaysHowToNameItems) {
  ScratchDir dir;
  std::string scene = readFile(kExample);
  const size_t block = scene.find("Plugin ItemMotionHandler");
  const std::string end = "EndPlugin\n";
  // Erases from the block's first character through its EndPlugin line: with the block at 100 and
  // its end found at 150, 150 + 10 - 100 is 60 characters. The inner search starts at block so
  // that an earlier plugin's end is not taken.
  scene.erase(block, scene.find(end, block) + end.size() - block);
  writeFile(dir.file("plain.lws"), scene);
  testing_support::CommandOutcome r =
      runCommand({"bake", dir.file("plain.lws"), "--csv", dir.file("plain.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "baked 0 items over frames 0 to 200 (201 frames at 30 fps)\n"
            "  no item of the scene carries Vestrow; --items NAME,... samples any item\n"
            "wrote " +
                dir.file("plain.csv") + "\n");
}

}  // namespace
