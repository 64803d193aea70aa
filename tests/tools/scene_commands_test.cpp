// The module on scene files: blocks read and written back, baking, and the
// command as a user runs it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/files/stored_block.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_scene.h"
#include "tools/commands.h"
#include "tools/panel/panel_session.h"
#include "tools/report/inspect_report.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"

namespace {

using testing_support::ScratchDir;

const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// The trailing newline makes the search match the line to its end. The example must hold this line
// exactly, handler number 1 included.
const std::string kPluginLine =
    std::string("Plugin ItemMotionHandler 1 ") + hostsim::kVestrowServerName + "\n";

// The example with its block's lines replaced (or, given nothing, removed).
std::string exampleWithBlock(const std::vector<std::string> &lines) {
  std::string text = testing_support::readFile(kExample);
  // The cut runs from the plugin line through the first EndPlugin line after it, so blocks of
  // other plugins further on stay in place.
  size_t begin = text.find(kPluginLine);
  size_t end = text.find("EndPlugin\n", begin) + std::string("EndPlugin\n").size();
  std::string block;
  // With no lines the plugin and end lines go too, which leaves the follower without a handler
  // rather than with an empty one.
  if (!lines.empty()) {
    block = kPluginLine;
    for (const std::string &line : lines) block += line + "\n";
    block += "EndPlugin\n";
  }
  return text.substr(0, begin) + block + text.substr(end);
}

// Returns the lines of the first block with the module's server name. A file without such a block
// gives an empty list, so callers compare against the lines they expect.
std::vector<std::string> blockOf(hostsim::SceneFile &file) {
  for (const hostsim::HandlerBlock &block : file.handlerBlocks()) {
    if (block.serverName == hostsim::kVestrowServerName) return block.lines;
  }
  return {};
}

TEST(SceneSession, WritesBackWhatTheModuleSavesAndNothingElse) {
  tools::SceneSession session(kExample, {});
  ASSERT_EQ(session.drivenItems(), std::vector<ItemId>{session.findItem("Follower")});
  // Evaluating resolves the names; saving puts the module's own lines back.
  session.host().motion.finalMotion(session.findItem("Follower"), 1.0);
  // This must come before write(): it moves what the module saves into the session's file, and the
  // comparison below is of that file's whole text.
  session.saveInstances();
  EXPECT_EQ(session.file().write(), testing_support::readFile(kExample));
}

TEST(SceneSession, ASourceMissingFromTheSceneKeepsItsName) {
  // One enabled event: type, source name, timing and six channel lines. Put at frame 10 with
  // source frames 0 to 60 at rate 1, it is active from frame 10 up to 70.
  std::vector<std::string> lines{"1 1",        "1",          "Ghost Bone", "10 0 60 1.000000",
                                 "9 1.000000", "0 1.000000", "0 1.000000", "0 1.000000",
                                 "0 1.000000", "0 1.000000"};
  ScratchDir dir;
  std::string path = dir.file("ghost.lws");
  testing_support::writeFile(path, exampleWithBlock(lines));
  tools::SceneSession session(path, {});
  ItemId follower = session.findItem("Follower");
  // Half a second is frame 15, inside the event. The follower's own keys give 3.0 there, so the
  // 0.0 expected next can't be its own motion showing through.
  hostsim::LocalMotion own = hostsim::keyedMotion(session.scene(), follower, 0.5);
  // The event is active and reads nothing (the stand-in host answers zeros for no item).
  EXPECT_EQ(session.host().motion.finalMotion(follower, 0.5).position[0], 0.0);
  EXPECT_EQ(own.position[0], 3.0);
  session.saveInstances();
  // The name must outlive both the failed lookup during evaluation and the save, or a scene would
  // lose its reference to an item that may be added later.
  EXPECT_EQ(blockOf(session.file()), lines);
}

TEST(BakeExample, PlaysTheModulesMotionWithoutIt) {
  ScratchDir dir;
  tools::SceneSession session(kExample, {});
  tools::FrameRange range = tools::sceneFrameRange(session.scene());
  tools::BakePlan plan = tools::planBake(session, range);
  // The checks below index the first item, so a plan of another size has to stop the test here.
  ASSERT_EQ(plan.items.size(), 1u);
  tools::BakeRecorder recorder(plan);
  tools::BakeSpool spool(plan, dir.path());
  // Both sinks are fed by one run. The recorder keeps the module's motion in memory as the
  // reference, while the spool holds what applyBake turns into keys, so the run has to come before
  // applyBake.
  tools::runBake(session, plan, {&recorder, &spool});
  tools::applyBake(session, plan, spool);
  std::string baked = session.file().write();

  // Reading the written text again puts the keys through number formatting and parsing, so the
  // comparison covers what a user would load. The tolerance leaves room for rounding.
  hostsim::SceneRead read = hostsim::readSceneText(baked);
  // With no handler left in the file, the motion compared below can come from the keys alone.
  EXPECT_TRUE(read.file.handlerBlocks().empty());
  ItemId follower = plan.items[0].item;
  // f counts frames from zero within the range; plan.time gives its time and range.frame the
  // scene's frame number for the message.
  for (long long f = 0; f < range.count(); ++f) {
    double t = plan.time(f);
    hostsim::LocalMotion keyed = hostsim::keyedMotion(read.scene, follower, t);
    const hostsim::LocalMotion &module = recorder.motion[0][static_cast<size_t>(f)];
    for (int i = 0; i < 3; ++i) {
      ASSERT_NEAR(keyed.position[i], module.position[i], 1e-12) << "frame " << range.frame(f);
      ASSERT_NEAR(keyed.rotation[i], module.rotation[i], 1e-12) << "frame " << range.frame(f);
    }
  }
  // Everything but the follower's motion and block is as it was.
  std::string original = testing_support::readFile(kExample);
  // The text before the follower is the same in both files, so the original's offset serves for
  // both.
  EXPECT_EQ(baked.substr(0, original.find("AddNullObject 10000001 Follower")),
            original.substr(0, original.find("AddNullObject 10000001 Follower")));
  // The baked follower may take a different number of characters, so AddCamera is looked up in
  // each text separately.
  EXPECT_EQ(baked.substr(baked.find("AddCamera")), original.substr(original.find("AddCamera")));
}

TEST(BakeExample, FollowsTheBoneTenFramesLateThenTurnsFromItsPositionBackwards) {
  tools::SceneSession session(kExample, {});
  tools::BakePlan plan = tools::planBake(session, tools::sceneFrameRange(session.scene()));
  tools::BakeRecorder recorder(plan);
  tools::runBake(session, plan, {&recorder});
  hostsim::Motion &motion = session.host().motion;
  ItemId lower = session.findItem("Lower");
  // Indexes the recording by frame number, which holds because the example's range starts at frame
  // 0 and goes in steps of 1.
  auto at = [&](int frame) { return recorder.motion[0][static_cast<size_t>(frame)]; };
  // The first event is put at 10 and covers source frames 0 to 60, so 10 and 69 are its first and
  // last frames. Frame 25 reads the bone at frame 15, which is 0.5 seconds.
  for (int frame : {10, 25, 69}) {
    double world[3];
    motion.param(lower, PARAM_WORLD_POSITION, (frame - 10) / 30.0, world);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(frame).position[i], world[i]) << frame;
  }
  // Frame 75 lies after the first event ends at 70 and before the second begins at 80.
  EXPECT_EQ(at(75).position[0], 3.0) << "between the events the follower keeps its own motion";
  for (int frame : {80, 140, 199}) {
    double world[3];
    // The second event plays from source frame 60 back to 0 at rate 0.5, so it lasts 120 frames.
    // Frame 80 reads 60, frame 140 reads 30 and frame 199 reads 0.5.
    motion.param(lower, PARAM_WORLD_POSITION, (60 - (frame - 80) * 0.5) / 30.0, world);
    // The bone's world X times 10 is an angle in degrees, turned into radians here. The constant
    // lies about 2e-11 below two pi; at 30 degrees that alone moves the result by about 1.7e-12,
    // more than the tolerance, so a more exact value could fail the test.
    EXPECT_NEAR(at(frame).rotation[0], (10.0 * world[0]) * 6.28318530715978 / 360, 1e-12) << frame;
  }
}

TEST(PanelScriptExample, BuildsTheExamplesEventListFromScratch) {
  ScratchDir dir;
  std::string path = dir.file("empty.lws");
  // The empty list removes the block, so the script has to build the instance as well as its
  // events.
  testing_support::writeFile(path, exampleWithBlock({}));
  tools::SceneSession session(path, {});
  std::string script = testing_support::readFile(VESTROW_SOURCE_DIR "/examples/arm-follow.panel");
  tools::PanelOutcome outcome =
      tools::playPanel(session, session.findItem("Follower"), script, "arm-follow.panel", "");
  tools::SceneSession original(kExample, {});
  // The reference is read from the example's file without evaluating it. The panel's result has to
  // match it line for line, with names and number formats as stored.
  EXPECT_EQ(outcome.blockLines, blockOf(original.file()));
}

TEST(PanelSession, OpensOnTheSceneEvaluatedAtItsFrame) {
  // Event 1 follows Upper's X on frames 10 up to 30, event 2 Lower's from frame 50.
  std::vector<std::string> lines{"1 2", "1", "Upper", "10 0 20 1.000000"};
  for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "1 1.000000" : "0 1.000000");
  lines.insert(lines.end(), {"1", "Lower", "50 0 20 1.000000"});
  for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "1 1.000000" : "0 1.000000");
  ScratchDir dir;
  std::string scene = dir.file("two-sources.lws");
  testing_support::writeFile(scene, exampleWithBlock(lines));
  // Frame 15 falls in the first event and frame 55 in the second. Without a frame no source is
  // expected to be in use.
  struct Case {
    std::optional<int> frame;
    const char *used;  // the source of the event active there
  } cases[] = {{std::nullopt, nullptr}, {15, "Upper"}, {55, "Lower"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame.value_or(-1));
    // A new session for each case keeps the sources found in one case from showing up in the next.
    tools::SceneSession session(scene, {});
    ItemId follower = session.findItem("Follower");
    std::string list = dir.file("list.evl");
    // The file line comes before the press of Save, so the path is set by the time the list is
    // written.
    tools::playPanel(session, follower, "file " + list + "\npress Save\nok\n", "script", "",
                     c.frame);
    // The file names each source by its id, which the module finds when it
    // first evaluates.
    std::string text = testing_support::readFile(list);
    // Both sources must have their ids in the list, including the one whose event is not active at
    // the frame. The newlines around the entry keep it from matching part of a longer id.
    for (const char *source : {"Upper", "Lower"}) {
      std::string entry = "\n1 " + std::to_string(session.findItem(source)) + "\n";
      EXPECT_NE(text.find(testing_support::asWritten(entry)), std::string::npos) << text;
    }
    // The list reflects the last evaluation. A first entry of 0 means that the instance uses no
    // item.
    const ItemId *used = session.host().handler().listUsedItems(session.instanceOf(follower));
    EXPECT_EQ(used[0], c.used ? session.findItem(c.used) : 0u);
  }
}

TEST(InspectExample, IsClean) {
  hostsim::SceneRead read = hostsim::readSceneFile(kExample);
  std::vector<tools::InstanceBlock> blocks;
  for (const hostsim::HandlerBlock &block : read.file.handlerBlocks()) {
    // The scene line is given as 0, since this test looks at the warnings and not at where the
    // blocks stand.
    blocks.push_back({block.item, block.slot, 0, block.lines});
  }
  tools::InspectReport report = tools::inspectScene(read.scene, blocks);
  EXPECT_TRUE(report.warnings.empty()) << report.text;
}

TEST(FrameRanges, ReadOrSayWhy) {
  // For rows with an error the three numbers play no part, because a range that is refused never
  // gets compared.
  struct Case {
    const char *text;
    int first, last, step;
    const char *error;  // a part of the message; null when the range reads
  };
  // The limits are those of int: both ends are accepted, and 2147483648, one past the top, is
  // refused. The 23-digit number doesn't fit 64 bits either, so it must be refused as out of range
  // and not wrap round.
  const Case cases[] = {
      {"0:10", 0, 10, 1, nullptr},
      {"-5:5:2", -5, 5, 2, nullptr},
      {"7:7", 7, 7, 1, nullptr},
      {"+3:4", 3, 4, 1, nullptr},
      {"-2147483648:2147483647", INT_MIN, INT_MAX, 1, nullptr},
      {"10:0", 0, 0, 0, "the last frame comes before the first"},
      {"0:10:0", 0, 0, 0, "the frame step must be 1 or more"},
      {"a:b", 0, 0, 0, "frames must be whole numbers, not \"a\""},
      {"5", 0, 0, 0, "frames must be FIRST:LAST or FIRST:LAST:STEP"},
      {"1:2:3:4", 0, 0, 0, "FIRST:LAST"},
      {"0:99999999999", 0, 0, 0, "frame 99999999999 is outside -2147483648 to 2147483647"},
      {"0:2147483648", 0, 0, 0, "frame 2147483648 is outside"},
      {"0:99999999999999999999999", 0, 0, 0, "is outside -2147483648 to 2147483647"},
      {":5", 0, 0, 0, "frames must be whole numbers"},
      {"1.5:3", 0, 0, 0, "frames must be whole numbers, not \"1.5\""},
      {" 1:3", 0, 0, 0, "frames must be whole numbers"},
  };
  for (const Case &c : cases) {
    try {
      tools::FrameRange range = tools::parseFrameRange(c.text);
      // Reached when the text was accepted, so a row that expected an error fails here. Exceptions
      // other than UsageError are not caught and fail the test too.
      EXPECT_EQ(c.error, nullptr) << c.text << " reads";
      EXPECT_EQ(range.first, c.first) << c.text;
      EXPECT_EQ(range.last, c.last) << c.text;
      EXPECT_EQ(range.step, c.step) << c.text;
    } catch (const tools::UsageError &e) {
      // Has to be an ASSERT: the next line passes the expected message to find, which must not be
      // given a null pointer.
      ASSERT_NE(c.error, nullptr) << c.text << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

#ifndef _WIN32
using testing_support::runHost;
using testing_support::shellQuoted;

TEST(Command, DemoWritesTheCsvThePlotAndThePanel) {
  ScratchDir dir;
  testing_support::CommandRun run = runHost("demo --dir " + shellQuoted(dir.path()));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char *name : {"arm-follow.csv", "arm-follow-baked.lws", "plot.png", "panel.png"}) {
    EXPECT_FALSE(testing_support::readFile(dir.file(name)).empty()) << name;
  }
  // The first four bytes of the PNG signature, enough to tell an image from an error text written
  // under that name.
  EXPECT_EQ(testing_support::readFile(dir.file("plot.png")).substr(0, 4), "\x89PNG");
  std::string csv = testing_support::readFile(dir.file("arm-follow.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz");
}

TEST(Command, FailuresAreOneLineAndLeaveNoFile) {
  ScratchDir dir;
  std::string bad = dir.file("bad.lws");
  // The fault is on the sixth line, counting the blank third one: NumChannels is followed by a
  // letter where a number belongs. The same file serves below as a module that cannot be loaded.
  testing_support::writeFile(bad,
                             "LWSC\n3\n\nLoadObjectLayer 1 box.lwo\nObjectMotion\nNumChannels x\n");
  struct Case {
    std::string arguments, expected;
  };
  const std::vector<Case> cases = {
      {"bake " + shellQuoted(bad) + " --csv " + shellQuoted(dir.file("out.csv")),
       "bad.lws: line 6"},
      {"bake " + shellQuoted(kExample) + " --frames 9:1 --csv " + shellQuoted(dir.file("out.csv")),
       "the last frame comes before the first"},
      {"bake " + shellQuoted(kExample) + " --csv " +
           shellQuoted(dir.file("no/such/folder/out.csv")),
       "cannot write"},
      {"inspect " + shellQuoted(dir.file("missing.lws")), "missing.lws"},
      {"plot " + shellQuoted(kExample) + " --item Nobody --png " + shellQuoted(dir.file("p.png")),
       "no item named \"Nobody\""},
      {"bake " + shellQuoted(kExample) + " --module " + shellQuoted(bad) + " --csv " +
           shellQuoted(dir.file("out.csv")),
       "cannot load"},
  };
  // runHost's output includes the error messages, so one newline in it means one line in all, with
  // no usage text or second message.
  for (const Case &c : cases) {
    testing_support::CommandRun run = runHost(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // This relies on readFile giving an empty text for a path that does not exist. Several cases
  // share out.csv, so a file left by one of them shows here.
  EXPECT_TRUE(testing_support::readFile(dir.file("out.csv")).empty());
  EXPECT_TRUE(testing_support::readFile(dir.file("p.png")).empty());
}

TEST(Command, AnEventAddedWithoutASourceNamesNoneInTheSavedScene) {
  // The example's follower with one event driven by the bone "Lower"; the user
  // deletes it and adds one with no source in its place.
  ScratchDir dir;
  std::string scene = dir.file("one.lws");
  testing_support::writeFile(
      scene, exampleWithBlock({"1 1", "1", "Lower", "0 0 60 1.000000", "9 1.000000", "0 1.000000",
                               "0 1.000000", "0 1.000000", "0 1.000000", "0 1.000000"}));
  std::string script = dir.file("replace.panel");
  // The frame and the X assignment are set before Add Event, and the new event takes them over, as
  // the put frame of 5 read back below shows.
  testing_support::writeFile(script,
                             "click row 0\npress Del Event\nset Put frame = 5\n"
                             "set X assign = X\npress Add Event\nok\n");
  std::string out = dir.file("replaced.lws");
  testing_support::CommandRun run =
      runHost("panel " + shellQuoted(scene) + " --item Follower --script " + shellQuoted(script) +
              " --out " + shellQuoted(out));
  ASSERT_EQ(run.status, 0) << run.output;

  tools::SceneSession reloaded(out, {});
  std::vector<std::string> block = blockOf(reloaded.file());
  // One header line and nine for the event. It must hold before the third line, the source name,
  // is read.
  ASSERT_EQ(block.size(), 10u);
  EXPECT_EQ(block[2], "") << "the new event has no source, and the scene names none";
  EXPECT_EQ(hostsim::readStoredBlock(block).events[0].putFrame, 5);
  // Loaded again, the event reads its source channels from no item.
  ItemId follower = reloaded.findItem("Follower");
  // Loading the scene may already have called the host, so the record is cleared just before the
  // evaluation to be checked.
  reloaded.host().services.clearCalls();
  // Frame 10 lies after the put frame 5, so the new event is active and does try to read its
  // channels.
  reloaded.host().motion.finalMotion(follower, 10 / reloaded.scene().framesPerSecond);
  size_t reads = 0;
  for (const hostsim::HostCall &call : reloaded.host().services.calls) {
    if (call.op != "param") continue;
    ++reads;
    EXPECT_EQ(call.item, 0u) << "nothing drives it once loaded again";
  }
  // Without this count the loop would also pass if the module had read nothing at all.
  EXPECT_EQ(reads, 6u);
}

TEST(Command, InspectStrictFailsOnWarnings) {
  ScratchDir dir;
  std::string path = dir.file("warn.lws");
  // Two faults in one event: the name is a letter short of "Lower", and source frames 5 to 5 leave
  // it no length.
  testing_support::writeFile(
      path, exampleWithBlock({"1 1", "1", "Lowr", "10 5 5 1.000000", "9 1.000000", "0 1.000000",
                              "0 1.000000", "0 1.000000", "0 1.000000", "0 1.000000"}));
  testing_support::CommandRun run = runHost("inspect --strict " + shellQuoted(path));
  EXPECT_EQ(run.status >> 8, 1) << "as linters do: 1 for what was found";
  EXPECT_NE(run.output.find("closest: \"Lower\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("never active"), std::string::npos) << run.output;
  // The example draws no warnings, so the same option must let it through with status 0.
  EXPECT_EQ(runHost("inspect --strict " + shellQuoted(kExample)).status, 0);

  // Bake runs all the same, and says on standard error what inspect says.
  testing_support::CommandRun bake = testing_support::runHostApart(
      "bake " + shellQuoted(path) + " --csv " + shellQuoted(dir.file("warn.csv")));
  EXPECT_EQ(bake.status, 0) << bake.errors;
  // The whole of standard error is compared, so the order of the two warnings and the absence of
  // other lines count too.
  EXPECT_EQ(bake.errors,
            "warning: \"Follower\" handler 1: event 1: no bone named \"Lowr\"; closest: "
            "\"Lower\"\n"
            "warning: \"Follower\" handler 1: event 1 is never active: end frame equals start "
            "frame\n");
  // The warnings must stay out of standard output, where a bake without --csv writes its rows.
  EXPECT_EQ(bake.output.find("warning"), std::string::npos) << bake.output;
}

// "-" as the scene reads standard input, as it does for cat and grep; a fault
// in it is placed at "standard input".
TEST(Command, ADashAsTheSceneReadsStandardInput) {
  ScratchDir dir;
  testing_support::CommandRun fromFile = runHost("items " + shellQuoted(kExample));
  testing_support::CommandRun piped = runHost("items - < " + shellQuoted(kExample));
  EXPECT_EQ(piped.status, 0) << piped.output;
  // The listing must not depend on how the scene came in, so the two outputs have to be identical.
  EXPECT_EQ(piped.output, fromFile.output);
  testing_support::CommandRun baked = runHost("bake - -f 0:3 < " + shellQuoted(kExample));
  EXPECT_EQ(baked.status, 0) << baked.output;
  // Frame 3 at 30 frames per second is 0.1 seconds. The leading newline ties the match to the
  // start of a row, and the row also shows that the last frame of 0:3 is baked.
  EXPECT_NE(baked.output.find("\n3,0.1,"), std::string::npos) << baked.output;
  // Empty input is no scene, so the command fails with exit code 1 and names standard input in
  // place of a file.
  testing_support::CommandRun empty = runHost("inspect - < /dev/null");
  EXPECT_EQ(empty.status >> 8, 1);
  EXPECT_NE(empty.output.find("vestrow-host: standard input: "), std::string::npos) << empty.output;
}

// Ten events that each name a missing source: the first few are listed, the
// rest summed up; --verbose lists all, --quiet none.
TEST(Command, WarningsOfOneKindAreSummedUpAfterTheFirstFew) {
  ScratchDir dir;
  // The header announces ten events. At nine lines for each event the block comes to 91 lines.
  std::vector<std::string> block{"1 10"};
  // Event k is put at frame 20k and lasts 10 frames, so the events never overlap and are never
  // empty. That leaves the missing sources as the fault they share.
  for (int k = 0; k < 10; ++k) {
    std::vector<std::string> event{"1", "Lowr" + std::to_string(k),
                                   std::to_string(20 * k) + " 0 10 1.000000", "1 1.000000"};
    block.insert(block.end(), event.begin(), event.end());
    // The event above brings the first channel line, and these five complete its six.
    block.insert(block.end(), 5, "0 1.000000");
  }
  std::string path = dir.file("many.lws");
  testing_support::writeFile(path, exampleWithBlock(block));
  const std::string bake = "bake " + shellQuoted(path) + " --csv " + shellQuoted(dir.file("a.csv"));
  // Counts how often part occurs in text, going on one character after each match until find gives
  // npos.
  auto count = [](const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // By default three warnings are listed and the other seven summed up, which makes the ten. The
  // verbose flags list ten with no summing line, and -q shows neither.
  const struct {
    const char *flag;
    size_t listed;
    bool summed;
  } cases[] = {{"", 3, true}, {" --verbose", 10, false}, {" -v", 10, false}, {" -q", 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flag);
    testing_support::CommandRun run = testing_support::runHostApart(bake + c.flag);
    EXPECT_EQ(run.status, 0) << run.errors;
    // The summing line begins "warning: and", so it is not counted among the listed warnings.
    EXPECT_EQ(count(run.errors, "warning: \"Follower\" handler 1: event "), c.listed) << run.errors;
    EXPECT_EQ(count(run.errors,
                    "warning: and 7 more events whose source is missing; --verbose lists them\n"),
              c.summed ? 1u : 0u)
        << run.errors;
  }
  // The summary lists every one, whatever standard error shows.
  ASSERT_EQ(runHost(bake + " -q --summary " + shellQuoted(dir.file("summary.json"))).status, 0);
  nlohmann::json summary =
      nlohmann::json::parse(testing_support::readFile(dir.file("summary.json")));
  EXPECT_EQ(summary["schema"], "vestrow-host bake");
  EXPECT_EQ(summary["warningCount"], 10);
  // Index 9 is the last of the ten, so the warnings summed up on standard error are there in full.
  EXPECT_EQ(summary["warnings"][9]["kind"], "events whose source is missing");
  EXPECT_EQ(summary["items"][0]["id"], "10000001");
  EXPECT_EQ(summary["outputs"]["csv"], dir.file("a.csv"));
}
#endif

}  // namespace
