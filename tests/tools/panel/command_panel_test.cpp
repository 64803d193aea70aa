// `vestrow-host panel` run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hostsim/files/stored_block.h"
#include "hostsim/link/host_services.h"
#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tools/session/scene_session.h"

#ifndef _WIN32
namespace {

using testing_support::ScratchDir;

using testing_support::CommandRun;
using testing_support::runHost;

// Runs the panel command as a separate process and checks what a user gets from it: the exit
// status, the printed text, the picture and the saved scene. Tests that need files put them in a
// scratch directory of their own. The last test goes further and loads the saved scene into a
// session in this process, to see what the module then asks of its host. None of this is built on
// Windows.
TEST(PanelCommand, PlaysTheExampleScriptAndWritesThePicture) {
  ScratchDir dir;
  std::string png = dir.file("panel.png");
  CommandRun run = runHost("panel --item Ball --script '" VESTROW_SOURCE_DIR
                           "/examples/three-events.panel' --png '" +
                           png + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("closed with OK"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("on, 3 events"), std::string::npos) << run.output;
  // These eight bytes are the PNG signature, so the file is known to be a PNG without being tied
  // to particular pixels.
  EXPECT_EQ(testing_support::readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(PanelCommand, ReportsAScriptErrorWithItsLineAndWritesNothing) {
  ScratchDir dir;
  std::string script = dir.file("bad.panel");
  std::string png = dir.file("panel.png");
  // The first line is good and the second is not, so the message has to count lines, and no
  // picture may appear although part of the script could be played.
  testing_support::writeFile(script, "set Put frame = 10\nset Item type = Tree\nok\n");
  CommandRun run = runHost("panel --script '" + script + "' --png '" + png + "'");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(script + " line 2: choice beside \"Item type\" has no option \"Tree\""),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(testing_support::readFile(png).empty());
}

TEST(PanelCommand, ListsTheNamesEveryControlTakes) {
  CommandRun run = runHost("panel --controls");
  EXPECT_EQ(run.status, 0) << run.output;
  // A control goes by its label, by # and a number, or by its kind and a count. The toggle button
  // and the item list here are listed without a label, so only the last two forms appear for them.
  for (const char *line :
       {"slider         \"Put frame\", \"#9\", \"slider 1\"",
        "toggle button  \"#10\", \"toggle button 1\" ",
        "button         \"Add Event\", \"#33\", \"button 1\"",
        "item list      \"#4\", \"item list 2\" (hidden)",
        "popup          \"X assign\", \"#16\", \"popup 1\"", "set: (none), X, Y, Z, H, P, B"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  run = runHost("panel --controls --script x.panel");
  // The status has the form of a POSIX wait status, with the exit code in the second byte: exit
  // code 2 reads as 512.
  EXPECT_EQ(run.status, 2 << 8) << run.output;
  EXPECT_NE(run.output.find("--script excludes --controls"), std::string::npos) << run.output;
}

TEST(PanelCommand, NamesAnItemTheSceneDoesNotHave) {
  CommandRun run = runHost("panel --item Nobody");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("the scene has no item named \"Nobody\""), std::string::npos)
      << run.output;
}

TEST(Command, AnEventAddedWithoutASourceNamesNoneInTheSavedScene) {
  // The example's follower with one event driven by the bone "Lower"; the user
  // deletes it and adds one with no source in its place.
  ScratchDir dir;
  std::string scene = dir.file("one.lws");
  // The event takes ten lines: the first four hold the source's name at index 2 and the put frame
  // at the start of index 3, and six channel lines follow.
  testing_support::writeFile(
      scene, testing_support::exampleWithBlock({"1 1", "1", "Lower", "0 0 60 1.000000",
                                                "9 1.000000", "0 1.000000", "0 1.000000",
                                                "0 1.000000", "0 1.000000", "0 1.000000"}));
  std::string script = dir.file("replace.panel");
  // The old event is deleted before the new one is added, so one event is left. Its put frame of 5
  // differs from the old event's 0, which shows below that the saved event is the new one.
  testing_support::writeFile(script,
                             "click row 0\npress Del Event\nset Put frame = 5\n"
                             "set X assign = X\npress Add Event\nok\n");
  std::string out = dir.file("replaced.lws");
  testing_support::CommandRun run =
      runHost("panel " + testing_support::shellQuoted(scene) + " --item Follower --script " +
              testing_support::shellQuoted(script) + " --out " + testing_support::shellQuoted(out));
  // Stops here on failure, since there may then be no saved scene to load.
  ASSERT_EQ(run.status, 0) << run.output;

  tools::SceneSession reloaded(out, {});
  std::vector<std::string> block = testing_support::vestrowBlockOf(reloaded.file());
  // Ten lines again mean one event. The check must stop the test, because block[2] is read next.
  ASSERT_EQ(block.size(), 10u);
  EXPECT_EQ(block[2], "") << "the new event has no source, and the scene names none";
  EXPECT_EQ(hostsim::readStoredBlock(block).events[0].putFrame, 5);
  // Loaded again, the event reads its source channels from no item.
  ItemId follower = reloaded.findItem("Follower");
  // Drops the calls recorded so far, so that only those made by the evaluation below are counted.
  reloaded.host().services.clearCalls();
  // Frame 10, five frames after the put frame, turned into seconds.
  reloaded.host().motion.finalMotion(follower, 10 / reloaded.scene().framesPerSecond);
  size_t reads = 0;
  for (const hostsim::HostCall &call : reloaded.host().services.calls) {
    if (call.op != "param") continue;
    ++reads;
    EXPECT_EQ(call.item, 0u) << "nothing drives it once loaded again";
  }
  // Without this count the loop would also pass if the module had read no channel at all.
  EXPECT_EQ(reads, 6u);
}

}  // namespace
#endif
