// Baking into CSV and into the scene, block by block: the numbers survive
// exactly, every driven channel reaches the scene, and a value no scene file
// can hold stops the bake.
#include "tools/bake/bake.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/scene/angle_units.h"
#include "tests/generator/scene_generator.h"
#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_scene.h"
#include "tools/commands.h"
#include "tools/session/scene_session.h"

namespace {

using testing_support::ScratchDir;

const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

// The example with `from` replaced by `to` once, written into `dir`.
std::string exampleWith(const ScratchDir &dir, const std::string &from, const std::string &to) {
  std::string text = testing_support::readFile(kExample);
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The expectation above does not stop the test, and replace at npos would throw; after a miss
  // the scene is written unchanged.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  std::string path = dir.file("scene.lws");
  testing_support::writeFile(path, text);
  return path;
}

// A separator at the very end adds no empty field: "a,b," gives two fields, so the newline that
// closes the CSV makes no extra row. Quotes have no meaning here, so this suits only rows whose
// names need none.
std::vector<std::string> split(const std::string &line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  return fields;
}

// The whole text must be a number: "1.5x" stops before the end and fails the test. The value comes
// back exactly as the digits round to a double, whatever the locale.
double parsed(const std::string &text) {
  double value = 0;
  std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
  return value;
}

// A bake's outputs as text, with its motion kept to compare against.
struct Baked {
  tools::BakePlan plan;
  // Indexed first by item, in the order of plan.items, then by frame counted from the start of the
  // range.
  std::vector<std::vector<hostsim::LocalMotion>> motion;
  std::string csv;
  std::string scene;
};

// Bakes once and feeds the recorder, the CSV writer and the spool from the same pass, so their
// results can be compared with each other. With blockFrames at 0 the plan keeps its own block
// size.
Baked bake(const std::string &path, long long blockFrames = 0) {
  // Declared first so that the folder outlives the spool working in it.
  ScratchDir spoolDir;
  tools::SceneSession session(path, {});
  Baked baked;
  baked.plan = tools::planBake(session, tools::sceneFrameRange(session.scene()));
  // Set before the recorder, writer and spool are made, since each is built from the plan.
  if (blockFrames > 0) baked.plan.blockFrames = blockFrames;
  tools::BakeRecorder recorder(baked.plan);
  hostsim::StringSink csv;
  tools::CsvBakeWriter csvWriter(csv, baked.plan);
  tools::BakeSpool spool(baked.plan, spoolDir.path());
  tools::runBake(session, baked.plan, {&recorder, &csvWriter, &spool});
  // Puts the spooled motion into the session's scene, so it has to come after runBake and before
  // the scene is written out.
  tools::applyBake(session, baked.plan, spool);
  baked.scene = session.file().write();
  baked.csv = csv.text;
  baked.motion = recorder.motion;
  return baked;
}

TEST(BakeCsv, EveryNumberReadsBackAsTheDoubleBaked) {
  Baked baked = bake(kExample);
  std::vector<std::string> rows = split(baked.csv, '\n');
  ASSERT_EQ(rows.size(), 1 + baked.motion[0].size());
  EXPECT_EQ(rows[0], "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz");
  size_t longest = 0;
  for (size_t f = 0; f < baked.motion[0].size(); ++f) {
    std::vector<std::string> fields = split(rows[f + 1], ',');
    ASSERT_EQ(fields.size(), 13u) << rows[f + 1];
    const hostsim::LocalMotion &m = baked.motion[0][f];
    EXPECT_EQ(fields[0], std::to_string(baked.plan.range.frame(static_cast<long long>(f))));
    EXPECT_EQ(parsed(fields[1]), baked.plan.time(static_cast<long long>(f)));
    EXPECT_EQ(fields[2], "10000001");
    EXPECT_EQ(fields[3], "Follower");
    // Fields 4 to 6 are position, 7 to 9 rotation and 10 to 12 scale. The recorder holds radians,
    // so the test converts to degrees itself and expects exactly the same double.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(parsed(fields[4 + i]), m.position[i]) << fields[4 + i];
      EXPECT_EQ(parsed(fields[7 + i]), m.rotation[i] * hostsim::kDegreesPerRadian) << fields[7 + i];
      EXPECT_EQ(parsed(fields[10 + i]), m.scale[i]) << fields[10 + i];
    }
    for (const std::string &field : fields) longest = std::max(longest, field.size());
  }
  // If every value were short, the exact comparisons above would also pass for a writer that
  // rounds.
  EXPECT_GT(longest, 12u) << "the example has values that ten digits would cut";
}

TEST(BakeCsv, NamesThatNeedQuotesGetThem) {
  EXPECT_EQ(tools::csvField("Arm"), "Arm");
  EXPECT_EQ(tools::csvField("Arm, left"), "\"Arm, left\"");
  EXPECT_EQ(tools::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

// Several driven items, baked in blocks of every size from one frame to more
// than the range: the outputs do not change, and the scene replays the motion.
TEST(Bake, BlocksOfAnySizeGiveTheSameOutputs) {
  generator::SceneShape shape;
  shape.seed = 3;
  shape.objects = 6;
  shape.bonesPerObject = 2;
  shape.lastFrame = 40;
  shape.drivenTargets = 3;
  ScratchDir dir;
  std::string path = dir.file("generated.lws");
  testing_support::writeFile(path, generator::generateScene(shape));
  // The baseline uses the plan's own block size; a frame lost or written twice where two blocks
  // meet would make the CSV differ from it.
  Baked whole = bake(path);
  ASSERT_EQ(whole.plan.items.size(), 3u);
  for (long long blockFrames : {1LL, 7LL, 40LL, 41LL, 100LL}) {
    Baked blocks = bake(path, blockFrames);
    EXPECT_EQ(blocks.csv, whole.csv) << blockFrames;
    EXPECT_EQ(blocks.scene, whole.scene) << blockFrames;
  }
  // Reads the written text back instead of asking the session, so the exact comparison below
  // covers both writing the keys and reading them.
  hostsim::SceneRead back = hostsim::readSceneText(whole.scene);
  for (size_t i = 0; i < whole.plan.items.size(); ++i) {
    for (size_t f = 0; f < whole.motion[i].size(); ++f) {
      hostsim::LocalMotion keyed = hostsim::keyedMotion(back.scene, whole.plan.items[i].item,
                                                        whole.plan.time(static_cast<long long>(f)));
      EXPECT_EQ(keyed.position, whole.motion[i][f].position) << i << " frame " << f;
      EXPECT_EQ(keyed.rotation, whole.motion[i][f].rotation) << i << " frame " << f;
      EXPECT_EQ(keyed.scale, whole.motion[i][f].scale) << i << " frame " << f;
    }
  }
}

TEST(Bake, ABlockDeclaringThreeChannelsGetsItsDrivenRotation) {
  // The follower's block with position only: the module still drives its heading.
  std::string text = testing_support::readFile(kExample);
  size_t follower = text.find("AddNullObject 10000001 Follower");
  // Each search starts at the follower, so the same words in an item before it are not matched.
  size_t channels = text.find("NumChannels 9", follower);
  size_t rotation = text.find("Channel 3", follower);
  size_t handler = text.find("Plugin ItemMotionHandler", follower);
  // Changes the count and drops the text from "Channel 3" up to the handler, which leaves channels
  // 0 to 2. "NumChannels 9" with its newline is 14 characters, hence the 14.
  text = text.substr(0, channels) + "NumChannels 3\n" +
         text.substr(channels + 14, rotation - channels - 14) + text.substr(handler);
  ScratchDir dir;
  std::string path = dir.file("three.lws");
  testing_support::writeFile(path, text);
  Baked baked = bake(path);

  hostsim::SceneRead back = hostsim::readSceneText(baked.scene);
  // Three position channels plus the three for rotation: the block grows for what is driven, but
  // gets no scale channels.
  EXPECT_EQ(back.file.section(baked.plan.items[0].item)->motionChannels, 6);
  bool turned = false;
  for (size_t f = 0; f < baked.motion[0].size(); ++f) {
    hostsim::LocalMotion keyed = hostsim::keyedMotion(back.scene, baked.plan.items[0].item,
                                                      baked.plan.time(static_cast<long long>(f)));
    EXPECT_EQ(keyed.rotation, baked.motion[0][f].rotation) << "frame " << f;
    // The comparison above would also hold if the heading stayed 0 throughout, so at least one
    // frame must turn.
    turned = turned || keyed.rotation[0] != 0;
  }
  EXPECT_TRUE(turned) << "the second event turns the follower's heading";
}

TEST(Bake, AValueNoSceneFileCanHoldStopsTheBake) {
  struct Case {
    std::string from, to, message;
  };
  // The first two cases change the heading's amplitude. With nan the event's first frame, 80,
  // already fails; 1e308 is still finite, so frames bake until the heading overflows at 83. In the
  // third, 5e-324 is the smallest double above zero, and 200 divided by it, about 4e325, is past
  // the largest, about 1.8e308. That message names no item, because the time belongs to the frame.
  const Case cases[] = {
      {"9 10.000000\n", "9 nan\n",
       "cannot bake \"Follower\" at frame 80: its H comes to nan degrees, which a scene file "
       "cannot hold"},
      {"9 10.000000\n", "9 1e308\n",
       "cannot bake \"Follower\" at frame 83: its H comes to inf degrees, which a scene file "
       "cannot hold"},
      {"FramesPerSecond 30\n", "FramesPerSecond 5e-324\n",
       "cannot bake frame 200: at 5e-324 frames per second its time comes to inf seconds, which a "
       "scene file cannot hold"},
  };
  for (const Case &c : cases) {
    ScratchDir dir;
    std::string path = exampleWith(dir, c.from, c.to);
    try {
      bake(path);
      ADD_FAILURE() << c.to << " baked";
    } catch (const tools::CommandError &error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(BakeExample, PlaysTheModulesMotionWithoutIt) {
  ScratchDir dir;
  tools::SceneSession session(testing_support::kExampleScene, {});
  tools::FrameRange range = tools::sceneFrameRange(session.scene());
  tools::BakePlan plan = tools::planBake(session, range);
  ASSERT_EQ(plan.items.size(), 1u);
  tools::BakeRecorder recorder(plan);
  tools::BakeSpool spool(plan, dir.path());
  tools::runBake(session, plan, {&recorder, &spool});
  tools::applyBake(session, plan, spool);
  std::string baked = session.file().write();

  hostsim::SceneRead read = hostsim::readSceneText(baked);
  // With no handler block left, the motion read below can come only from keys.
  EXPECT_TRUE(read.file.handlerBlocks().empty());
  ItemId follower = plan.items[0].item;
  for (long long f = 0; f < range.count(); ++f) {
    double t = plan.time(f);
    hostsim::LocalMotion keyed = hostsim::keyedMotion(read.scene, follower, t);
    const hostsim::LocalMotion &module = recorder.motion[0][static_cast<size_t>(f)];
    for (int i = 0; i < 3; ++i) {
      // ASSERT rather than EXPECT: the first wrong frame ends the test instead of each later one
      // adding its own failure.
      ASSERT_NEAR(keyed.position[i], module.position[i], 1e-12) << "frame " << range.frame(f);
      ASSERT_NEAR(keyed.rotation[i], module.rotation[i], 1e-12) << "frame " << range.frame(f);
    }
  }
  // Everything but the follower's motion and block is as it was.
  std::string original = testing_support::readFile(testing_support::kExampleScene);
  EXPECT_EQ(baked.substr(0, original.find("AddNullObject 10000001 Follower")),
            original.substr(0, original.find("AddNullObject 10000001 Follower")));
  // The position is searched for in each text separately, since the baked keys change the length
  // of the follower's block.
  EXPECT_EQ(baked.substr(baked.find("AddCamera")), original.substr(original.find("AddCamera")));
}

TEST(BakeExample, FollowsTheBoneTenFramesLateThenTurnsFromItsPositionBackwards) {
  tools::SceneSession session(testing_support::kExampleScene, {});
  tools::BakePlan plan = tools::planBake(session, tools::sceneFrameRange(session.scene()));
  tools::BakeRecorder recorder(plan);
  // The motion is recorded but not applied, so the host still has the scene as loaded and can be
  // asked where the bone is.
  tools::runBake(session, plan, {&recorder});
  hostsim::Motion &motion = session.host().motion;
  ItemId lower = session.findItem("Lower");
  // Uses the frame number as an index, which holds while the range starts at frame 0 and goes in
  // steps of 1.
  auto at = [&](int frame) { return recorder.motion[0][static_cast<size_t>(frame)]; };
  for (int frame : {10, 25, 69}) {
    double world[3];
    // The follower is ten frames behind at 30 frames per second: its frame 25 shows the bone at
    // frame 15, or 0.5 seconds.
    motion.param(lower, PARAM_WORLD_POSITION, (frame - 10) / 30.0, world);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(frame).position[i], world[i]) << frame;
  }
  EXPECT_EQ(at(75).position[0], 3.0) << "between the events the follower keeps its own motion";
  for (int frame : {80, 140, 199}) {
    double world[3];
    // The second event starts at source frame 60 and runs back at half speed: frame 80 reads 60,
    // 140 reads 30 and 199 reads 0.5.
    motion.param(lower, PARAM_WORLD_POSITION, (60 - (frame - 80) * 0.5) / 30.0, world);
    // The heading is ten degrees for each unit of the bone's X, turned into radians here; the
    // tolerance allows for rounding in that conversion.
    EXPECT_NEAR(at(frame).rotation[0], (10.0 * world[0]) * 6.28318530715978 / 360, 1e-12) << frame;
  }
}

}  // namespace
