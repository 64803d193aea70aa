// Reading scene files: the real scenes of every layout, small scenes for what
// they lack (v1, ids on creating lines, bones), and malformed text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "hostsim/files/scene_file.h"
#include "tests/generator/scene_generator.h"
#include "tests/support/loaded_module.h"
#include "tests/support/scene_read_dump.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using hostsim::ItemKind;
using hostsim::SceneRead;

// Old scenes write angles in degrees while the channels hold radians, so 180 in the file is
// expected as this value.
constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> realScenes() {
  std::vector<std::string> paths;
  // An empty name gives the scene folder itself. The iterator does not go into folders below it.
  for (const auto &entry : std::filesystem::directory_iterator(testing_support::testScene(""))) {
    if (entry.path().extension() == ".lws") paths.push_back(entry.path().generic_string());
  }
  // A directory is listed in no set order; sorting makes each run take the scenes in the same one.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Expects text with bare line feeds. On text that already has CRLF it would leave two carriage
// returns before each feed, which the reader refuses.
std::string withCrlf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Finds the first item of that name. A missing name is recorded as a failure but does not stop the
// test: the caller gets an empty item and goes on to its other checks. The reference otherwise
// points into the scene, so the scene must outlive it.
const hostsim::Item &named(const hostsim::Scene &scene, const std::string &name) {
  for (const hostsim::Item &item : scene.items()) {
    if (item.name == name) return item;
  }
  ADD_FAILURE() << "no item named " << name;
  // Static because a reference is returned, and one to an ordinary local would dangle.
  static hostsim::Item none;
  return none;
}

TEST(SceneFileRead, EveryRealSceneReadsAndWritesBackByteForByteWithEitherLineEnd) {
  std::vector<std::string> paths = realScenes();
  ASSERT_FALSE(paths.empty());
  for (const std::string &path : paths) {
    std::string text = testing_support::readFile(path);
    // Both variants must come back as they went in, so the line ends have to be remembered from
    // the file and not chosen by the writer.
    for (const std::string &variant : {text, withCrlf(text)}) {
      SceneRead read = hostsim::readSceneText(variant);
      // Reading nothing and writing the text back would satisfy the next check alone; this one
      // requires that items were really found.
      EXPECT_FALSE(read.scene.items().empty()) << path;
      EXPECT_EQ(read.file.write(), variant) << path;
    }
  }
}

// Whether line `i` lies in one of the file's motion or handler blocks.
bool inBlock(const hostsim::SceneFile &file, size_t i) {
  for (const hostsim::ItemSection &s : file.sections()) {
    if (s.hasMotion && i >= s.motionFirst && i < s.motionEnd) return true;
  }
  for (const hostsim::HandlerBlock &b : file.handlerBlocks()) {
    if (i > b.pluginLine && i < b.endLine) return true;
  }
  return false;
}

// A read that keeps the keys, not the lines, builds the same scene and keeps
// every line outside the motion and handler blocks; such a file is not
// written back. The generated scene's motion blocks fill whole pages, which
// the read gives back.
TEST(SceneFileRead, ReadForItsKeysAloneGivesTheSameSceneAndTheLinesBesideItsBlocks) {
  generator::SceneShape heavy;
  heavy.objects = 30;
  heavy.keyedChannels = 9;
  heavy.keysPerChannel = 200;
  heavy.drivenTargets = 5;
  std::vector<std::string> texts = {generator::generateScene(heavy)};
  for (const std::string &path : realScenes()) texts.push_back(testing_support::readFile(path));
  for (const std::string &text : texts) {
    SceneRead whole = hostsim::readSceneText(text);
    SceneRead keys = hostsim::readSceneText(text, hostsim::TextKept::Settings);
    const auto &a = whole.scene.items();
    const auto &b = keys.scene.items();
    // An assertion and not an expectation, because the loop indexes the second list by the size of
    // the first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i].name);
      EXPECT_EQ(a[i].id, b[i].id);
      EXPECT_EQ(a[i].name, b[i].name);
      EXPECT_EQ(a[i].parent, b[i].parent);
      EXPECT_EQ(a[i].pivot, b[i].pivot);
      for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
        const hostsim::Envelope &x = a[i].channels[c];
        const hostsim::Envelope &y = b[i].channels[c];
        ASSERT_EQ(x.keys.size(), y.keys.size());
        // Compares bits, which is stricter than comparing values: 0 and -0 would differ here
        // though they are equal as doubles. The sizes were asserted equal just above, which keeps
        // the comparison inside both arrays.
        EXPECT_EQ(std::memcmp(x.keys.data(), y.keys.data(), x.keys.size() * sizeof(hostsim::Key)),
                  0);
        EXPECT_EQ(x.pre, y.pre);
        EXPECT_EQ(x.post, y.post);
      }
    }
    ASSERT_EQ(whole.file.handlerBlocks().size(), keys.file.handlerBlocks().size());
    for (size_t k = 0; k < whole.file.handlerBlocks().size(); ++k) {
      // The handler blocks hold their own lines, and these stay complete even though the same
      // lines are blank in the file's list.
      EXPECT_EQ(whole.file.handlerBlocks()[k].lines, keys.file.handlerBlocks()[k].lines);
    }
    // Runs twice, after the first read and after the text was taken and released again, since both
    // must leave the same state. A failed assertion in here returns from the lambda only, not from
    // the test.
    auto expectTheLinesBesideTheBlocks = [&] {
      // Released lines become empty but are not removed, so a line keeps its number and the
      // sections' line ranges still apply.
      ASSERT_EQ(whole.file.lines().size(), keys.file.lines().size());
      for (size_t i = 0; i < whole.file.lines().size(); ++i) {
        if (inBlock(whole.file, i)) {
          EXPECT_EQ(keys.file.lines()[i], "") << "line " << i + 1;
        } else {
          EXPECT_EQ(keys.file.lines()[i], whole.file.lines()[i]) << "line " << i + 1;
        }
      }
      // With the block lines gone the text cannot be put together again, and writing has to throw
      // instead of giving a scene with holes.
      EXPECT_THROW(keys.file.write(), std::logic_error);
    };
    expectTheLinesBesideTheBlocks();
    // Taken again to be written, then given back again.
    keys.file.retakeText(text);
    EXPECT_EQ(keys.file.write(), text);
    keys.file.releaseTextAgain();
    expectTheLinesBesideTheBlocks();
    // Only the text that was read may be taken back. One extra line feed makes it another text,
    // and that is refused with a fault.
    EXPECT_THROW(keys.file.retakeText(text + "\n"), hostsim::Fault);
  }
}

// The three files hold one motion in format versions 5, 2 and 3. Items must agree in id, name and
// order, and the channels in value.
TEST(SceneFileRead, OldFormatTwinsGiveTheSameMotionAsTheirOriginal) {
  SceneRead original = hostsim::readSceneFile(testing_support::testScene("move_x.lws"));
  EXPECT_EQ(original.file.version(), 5);
  const struct {
    const char *file;
    int version;
  } twins[] = {{"move_x_oldformat_56.lws", 2}, {"move_x_oldformat_6.lws", 3}};
  for (const auto &twin : twins) {
    SceneRead read = hostsim::readSceneFile(testing_support::testScene(twin.file));
    EXPECT_EQ(read.file.version(), twin.version) << twin.file;
    ASSERT_EQ(read.scene.items().size(), original.scene.items().size()) << twin.file;
    for (size_t i = 0; i < original.scene.items().size(); ++i) {
      const hostsim::Item &a = original.scene.items()[i];
      const hostsim::Item &b = read.scene.items()[i];
      EXPECT_EQ(a.id, b.id);
      EXPECT_EQ(a.name, b.name);
      for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
        for (int frame = original.scene.firstFrame; frame <= original.scene.lastFrame; ++frame) {
          double t = frame / original.scene.framesPerSecond;
          // Values are compared frame by frame instead of key by key, so a twin may store the
          // curve in its own way. The tolerance leaves room for rounding in the written numbers.
          EXPECT_NEAR(a.channels[c].valueAt(t), b.channels[c].valueAt(t), 1e-6)
              << twin.file << " " << a.name << " channel " << c << " frame " << frame;
        }
      }
    }
  }
}

// Parents are checked by comparing the ids of items looked up by name, so a pair fails if the
// reference was resolved to some other item. The first pair names a parent that stands later in
// the file, which can only be resolved once that item is known.
TEST(SceneFileRead, QuickDrawParentsResolveIncludingForwardReferences) {
  SceneRead read = hostsim::readSceneFile(testing_support::testScene("QuickDraw v.2.2.lws"));
  const hostsim::Scene &scene = read.scene;
  const struct {
    const char *child, *parent;
  } links[] = {
      {"QuickDraw--Chasis", "Quick Draw == HANDLE == MASTER"},  // refers forward
      {"QuickDraw--Wheels-Back", "QuickDraw--Chasis"},
      {"QuickDraw--Arm-ForeArm", "QuickDraw--Arm-Shoulder"},
      {"QuickDraw--Arm-Tip", "QuickDraw--Arm-ForeArm"},
      {"Quick Draw -- magnet -- Portals", "QuickDraw--CabinPortals"},
      {"Quick Draw == HANDLE == Arm", "Quick Draw == HANDLE == MASTER"},
  };
  for (const auto &link : links) {
    EXPECT_EQ(named(scene, link.child).parent, named(scene, link.parent).id) << link.child;
  }
  EXPECT_EQ(named(scene, "Quick Draw == HANDLE == MASTER").parent, 0u);
  // The first hex digit tells the kind: 1 for objects, and further down this file 2 for lights, 3
  // for cameras and 4 for bones. The rest is the number counted from 0, so e makes this object
  // number 14.
  EXPECT_EQ(named(scene, "Quick Draw == HANDLE == MASTER").id, 0x1000000eu);
  hostsim::Vec3 pivot{0, 0.99, 2.58};
  EXPECT_EQ(named(scene, "QuickDraw--Wheels-Back").pivot, pivot);
  EXPECT_EQ(named(scene, "Light").kind, ItemKind::Light);
  EXPECT_EQ(named(scene, "Camera").id, 0x30000000u);
  EXPECT_EQ(scene.lastFrame, 30);
}

// A v1 scene: frames for key times, degrees, 1-based parent object numbers
// (one referring forward), the camera's section opened by ShowCamera.
const char *const kVersion1 = R"(LWSC
1

FirstFrame 1
LastFrame 48
FramesPerSecond 24

LoadObject C:Objects\Wheel.lwo
ObjectMotion (unnamed)
  9
  2
  1 2 3 90 0 -45 1 1 1
  0 0 0 0 0
  3 2 3 180 0 -45 2 1 1
  24 1 0 0 0
EndBehavior 2
ParentObject 2

LoadObject Objects/Car Body.lwo
ObjectMotion (unnamed)
  9
  1
  0 0 0 0 0 0 1 1 1
  0 0 0 0 0
EndBehavior 1
PivotPoint 0.5 0 -1

AddLight
LightName Sun
ParentObject 1

ShowCamera 1 0
CameraMotion (unnamed)
  9
  1
  0 1 -5 0 10 0 1 1 1
  0 0 0 0 0
EndBehavior 1
)";

// Traces the scene above through every conversion an old file needs: frames to seconds, degrees to
// radians, object numbers to ids and file paths to names.
TEST(SceneFileRead, Version1KeysFramesDegreesAndObjectNumbers) {
  SceneRead read = hostsim::readSceneText(kVersion1);
  const hostsim::Scene &scene = read.scene;
  // Two objects, the light and the camera, which has no Add line of its own.
  ASSERT_EQ(scene.items().size(), 4u);
  const hostsim::Item &wheel = scene.items()[0];
  const hostsim::Item &body = scene.items()[1];
  // The name is the file's, without folder and extension. The two objects cover a backslash after
  // a drive-like prefix, and a forward slash with a space in the name.
  EXPECT_EQ(wheel.name, "Wheel");
  EXPECT_EQ(body.name, "Car Body");
  // ParentObject counts from 1, so the wheel's 2 is the second object, the body, which the file
  // defines only afterwards. The light's 1 is the wheel.
  EXPECT_EQ(wheel.parent, body.id);
  EXPECT_EQ(named(scene, "Sun").parent, wheel.id);
  EXPECT_EQ(named(scene, "Camera").kind, ItemKind::Camera);
  // The nine values stand in the order X, Y, Z, H, P, B and then the scales, so the camera's 10 is
  // pitch.
  EXPECT_NEAR(named(scene, "Camera").channels[hostsim::CH_P].valueAt(0), 10 * kPi / 180, 1e-15);
  hostsim::Vec3 pivot{0.5, 0, -1};
  EXPECT_EQ(body.pivot, pivot);
  EXPECT_EQ(scene.framesPerSecond, 24.0);

  const hostsim::Envelope &x = wheel.channels[hostsim::CH_X];
  ASSERT_EQ(x.keys.size(), 2u);
  EXPECT_EQ(x.keys[1].time_s, 1.0);  // frame 24 at 24 fps
  EXPECT_EQ(x.keys[1].shape, hostsim::SHAPE_LINEAR);
  // Half way between the values 1 and 3 on a straight line: 2.
  EXPECT_NEAR(x.valueAt(0.5), 2.0, 1e-12);
  // The keys span one second, from 0 to 1, so with repeat 1.5 s falls back to 0.5 s and gives 2
  // again. Holding the last key would give 3.
  EXPECT_NEAR(x.valueAt(1.5), 2.0, 1e-12);  // EndBehavior 2: repeat
  // The second key's 180 degrees at frame 24. The bank's -45 in both keys becomes -pi/4 in the
  // same way.
  EXPECT_NEAR(wheel.channels[hostsim::CH_H].valueAt(1.0), kPi, 1e-15);
  EXPECT_NEAR(wheel.channels[hostsim::CH_B].valueAt(0.0), -kPi / 4, 1e-15);
  EXPECT_NEAR(wheel.channels[hostsim::CH_SX].valueAt(1.0), 2.0, 1e-15);  // scale: no conversion
}

TEST(SceneFileRead, AnOldItemWithTwoMotionBlocksIsConvertedOnce) {
  // The second block keys X only: H stays the first block's, in radians once,
  // and every key's frame becomes seconds once.
  SceneRead read = hostsim::readSceneText(
      "LWSC\n1\n\nFramesPerSecond 24\n\nLoadObject box.lwo\nObjectMotion (unnamed)\n  9\n  1\n"
      "  0 0 0 90 0 0 1 1 1\n  24 0 0 0 0\nEndBehavior 1\nObjectMotion (unnamed)\n  1\n  2\n"
      "  0\n  0 1 0 0 0\n  5\n  48 1 0 0 0\nEndBehavior 1\n");
  const hostsim::Item &box = read.scene.items()[0];
  // Frame 48 at 24 frames per second is 2 s. A second conversion would divide by 24 again and give
  // 1/12 s.
  EXPECT_EQ(box.channels[hostsim::CH_X].keys[1].time_s, 2.0);
  // This key comes from the first block, at frame 24. It is the one at risk, because it is already
  // converted when the second block has been read; dividing again would put it at 1/24 s.
  EXPECT_EQ(box.channels[hostsim::CH_H].keys[0].time_s, 1.0);
  EXPECT_NEAR(box.channels[hostsim::CH_H].valueAt(1.0), kPi / 2, 1e-15);
}

// A v4 scene: permanent ids on the creating lines, out of order; bones in
// their object's section; a parent named before it is defined.
const char *const kVersion4 = R"(LWSC
4

FramesPerSecond 25

AddNullObject 10000007 Rig Root
ParentItem 10000003

LoadObjectLayer 1 10000003 Characters/Arm.lwo
AddBone 40000001
BoneName Upper
BoneMotion
NumChannels 1
Channel 0
{ Envelope
  1
  Key 0.25 0 0 0 0 0 0 0 0
  Behaviors 1 1
}
AddBone 40010001
BoneName Lower
ParentItem 40000001

AddLight 20000004
LightName Fill Light
)";

// Ids are taken as written in this version, so the items can be numbered out of order and the
// parent named by the first item is only defined by the next one.
TEST(SceneFileRead, Version4IdsAndBones) {
  SceneRead read = hostsim::readSceneText(kVersion4);
  const hostsim::Scene &scene = read.scene;
  const hostsim::Item &root = named(scene, "Rig Root");
  const hostsim::Item &arm = named(scene, "Arm");
  const hostsim::Item &upper = named(scene, "Upper");
  const hostsim::Item &lower = named(scene, "Lower");
  EXPECT_EQ(root.id, 0x10000007u);
  EXPECT_EQ(arm.id, 0x10000003u);
  EXPECT_EQ(root.parent, arm.id);
  EXPECT_EQ(upper.kind, ItemKind::Bone);
  // Bones belong to the object in whose section they stand. The digits of 40000001 do not settle
  // it here, as that object's own number is 3.
  EXPECT_EQ(upper.boneObject, arm.id);
  EXPECT_EQ(upper.parent, 0u);  // hangs from its object
  // A parent bone does not replace the owning object: Lower has both, while Upper has the object
  // alone.
  EXPECT_EQ(lower.parent, upper.id);
  EXPECT_EQ(lower.boneObject, arm.id);
  EXPECT_EQ(scene.first(ItemKind::Bone, arm.id), upper.id);
  // The channel has one key, at 0 s, and its value still holds at 3 s.
  EXPECT_EQ(upper.channels[hostsim::CH_X].valueAt(3), 0.25);
  EXPECT_EQ(named(scene, "Fill Light").id, 0x20000004u);
}

// No ids are written, so they are built from the order: Base is object 0 and Arm is object 1. A
// bone's id is 4, three hex digits for the bone's number and four for its object, which makes B,
// bone 1 of object 1, 40010001. The written ParentItem can name A only because of this rule.
TEST(SceneFileRead, Version3BonesTakeIdsFromTheirOrder) {
  SceneRead read = hostsim::readSceneText(
      "LWSC\n3\n\nAddNullObject Base\n\nLoadObjectLayer 1 Arm.lwo\nAddBone\nBoneName A\n"
      "AddBone\nBoneName B\nParentItem 40000001\n");
  EXPECT_EQ(named(read.scene, "A").id, 0x40000001u);  // bone 0 of object 1
  EXPECT_EQ(named(read.scene, "B").id, 0x40010001u);
  EXPECT_EQ(named(read.scene, "B").parent, 0x40000001u);
}

// The envelope announces 5 keys and holds 2. The closing brace ends the list, so the reader takes
// what is there. The older layout has no brace and must trust its count: a count above the keys is
// an error in the malformed scenes below.
TEST(SceneFileRead, EnvelopeKeyCountIsAHint) {
  SceneRead read = hostsim::readSceneText(
      "LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  5\n"
      "  Key 1 0 3 0 0 0 0 0 0\n  Key 3 1 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n");
  EXPECT_EQ(read.scene.items()[0].channels[0].keys.size(), 2u);
  // Half way between 1 at 0 s and 3 at 1 s, which shows that both keys were taken.
  EXPECT_EQ(read.scene.items()[0].channels[0].valueAt(0.5), 2.0);
}

struct MalformedCase {
  const char *what;
  // A string and not a C string, because some cases contain zero bytes.
  std::string text;
  // Counted from 1; 0 stands for a fault that has no line, as in an empty file.
  size_t line;
  const char *message;  // a part of the error's text
};

// The place of each fault is compared exactly and its message by a part. A block that never ends
// is reported at the line that opens it, not at the end of the text.
TEST(SceneFileRead, MalformedScenesGiveOneClearErrorEach) {
  const std::string head = "LWSC\n3\n\nAddNullObject N\n";
  const std::string motion = "ObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  2\n";
  const MalformedCase cases[] = {
      {"truncated envelope", head + motion + "  Key 0 0 0 0 0 0 0 0 0\n", 8,
       "envelope is never closed"},
      {"key count above the keys",
       "LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n  1\n  3\n  0 0 2 0 0 0\n"
       "  1 1 2 0 0 0\nPre/PostBehavior 1 1\n",
       9, "key 3 of 3"},
      {"a number that is not one", head + motion + "  Key 0 zero 0 0 0 0 0 0 0\n}\n", 10,
       "key time is not a number: 'zero'"},
      {"block never closed", head + "{ APS\n  Version 1\n  { VParm\n  }\n", 5,
       "block '{ APS' is never closed"},
      {"plug-in never ended", head + "Plugin ItemMotionHandler 1 ZR_Vestrow\n1 0\n", 5,
       "has no EndPlugin"},
      {"a 1 MiB line", head + "Comment " + std::string(1 << 20, 'x') + "\n", 5,
       "line longer than 65536 bytes"},
      {"binary bytes", head + "Group \x01\x02\n", 5, "binary byte 0x01 at column 7"},
      {"not a scene", "PK\x03\x04", 1, "binary byte 0x03"},
      {"no magic", "LWOB\n3\n", 1, "not a scene file"},
      {"no text at all", "", 0, "empty file: a scene file starts with LWSC"},
      {"a UTF-8 byte-order mark", "\xef\xbb\xbfLWSC\n3\n", 1,
       "the file starts with a UTF-8 byte-order mark before LWSC"},
      {"UTF-16 text", std::string("\xff\xfeL\0W\0S\0C\0", 10), 1, "the file is UTF-16 text"},
      {"unknown version", "LWSC\n9\n", 2, "version 9 is outside 1 to 5"},
      {"a frame past 64 bits", "LWSC\n3\nLastFrame 99999999999999999999\n", 3,
       "frame '99999999999999999999' is out of range: it must lie within -2147483648 to "
       "2147483647"},
      {"parent that is no item", head + "ParentItem 10000009\n", 5, "names no item"},
      {"parents in a cycle", head + "ParentItem 10000001\nAddNullObject M\nParentItem 10000000\n",
       5, "cycle"},
      // A bone without a parent hangs from its object.
      {"an object parented to its own bone", head + "ParentItem 40000000\nAddBone\n", 5,
       "parents form a cycle through 'N'"},
      {"an object parented to the end of its own bone chain",
       head + "ParentItem 40010000\nAddBone\nAddBone\nParentItem 40000000\n", 5,
       "parents form a cycle through 'N'"},
      {"two objects each parented to a bone of the other",
       head + "ParentItem 40000001\nAddBone\nAddNullObject M\nParentItem 40000000\nAddBone\n", 5,
       "parents form a cycle through 'N'"},
      {"key times going back",
       head + motion + "  Key 0 1 0 0 0 0 0 0 0\n  Key 0 0.5 0 0 0 0 0 0 0\n}\n", 11,
       "key times must increase"},
      {"key shape out of range", head + motion + "  Key 0 1 9 0 0 0 0 0 0\n}\n", 10,
       "key shape 9 is outside 0 to 5"},
      {"bone before any object", "LWSC\n3\nAddBone\n", 3, "AddBone before any object"},
      // The writer writes the channels the count declares: a channel past them
      // would drive the item here and be gone from the scene written back.
      {"a channel past the count",
       head +
           "ObjectMotion\nNumChannels 2\nChannel 0\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n}\n"
           "Channel 8\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n}\n",
       12, "channel 8 is outside 0 to 1"},
  };
  for (const MalformedCase &c : cases) {
    hostsim::Fault fault = testing_support::sceneTextFault(c.text);
    EXPECT_EQ(fault.where(), c.line == 0 ? "" : "line " + std::to_string(c.line))
        << c.what << ": " << fault.what();
    EXPECT_NE(fault.message().find(c.message), std::string::npos) << c.what << ": " << fault.what();
  }
}

TEST(SceneFileRead, AFileThatCannotBeReadSaysWhy) {
  // Returns the fault a read throws, or one with an empty text when the read succeeds, so
  // comparing with an empty string means that the file was read.
  auto fault = [](const std::string &path, size_t limit = hostsim::SCENE_MAX_FILE) {
    try {
      hostsim::readSceneFile(path, limit);
    } catch (const hostsim::Fault &fault) {
      return fault;
    }
    return hostsim::Fault("");
  };
  // A file that cannot be opened is placed by its path alone, since there is no line to name.
  const std::string missing = testing_support::testScene("no such scene.lws");
  EXPECT_EQ(fault(missing).where(), missing);
  EXPECT_NE(fault(missing).message().find("cannot open"), std::string::npos);
  EXPECT_EQ(fault(testing_support::testScene("")).message(), "is a directory, not a scene file");
  // The bound is for what may never end; a regular file's size is known, so
  // a scene bake wrote larger than the bound still reads.
  const std::string scene = testing_support::testScene("move_x.lws");
  EXPECT_EQ(std::string(fault(scene, 1000).what()), "");
#ifndef _WIN32
  // This device never ends, so the limit is what stops the read. Windows has no such path, hence
  // the condition around it.
  EXPECT_EQ(std::string(fault("/dev/zero", 1000).what()),
            "/dev/zero: is larger than 1000 bytes, the most a scene file may be read from a pipe "
            "or device");
#endif
  // A fault in the text is placed at the file and its line.
  testing_support::ScratchDir dir;
  testing_support::writeFile(dir.file("bad.lws"), "LWSC\n3\nFramesPerSecond 0\n");
  // The path comes first and then the line, so the whole text is compared to fix their order.
  EXPECT_EQ(fault(dir.file("bad.lws")).what(),
            dir.file("bad.lws") + ": line 3: frames per second must be above 0");
}

}  // namespace

namespace {

// One word of a scene, spelled at the edges of what the reader takes: what it
// reads as, or the error it gives.
struct SpellingCase {
  // Put in the place of a key's value by withKeyValue.
  const char *word;
  double value;       // the value read, when `error` is null
  const char *error;  // the error's text
};

std::string withKeyValue(const std::string &word) {
  return "LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  1\n"
         "  Key " +
         word + " 0 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
}

// Accepted words must give exactly the double the compiler makes of the same number, with no
// tolerance. The refused ones divide into words that are no number and numbers a double cannot
// hold: 1e400 is too large and 1e-400 would quietly become 0, while 4.9e-324, the smallest double,
// is still taken.
TEST(SceneFileRead, NumbersAreReadAsWrittenOrRefused) {
  const SpellingCase cases[] = {
      {"1e5", 1e5, nullptr},
      {"+1", 1, nullptr},
      {".5", 0.5, nullptr},
      {"5.", 5, nullptr},
      {"-0", -0.0, nullptr},
      {"0001", 1, nullptr},
      {"-1.25E-2", -0.0125, nullptr},
      {"0.1", 0.1, nullptr},
      {"4.9e-324", 4.9e-324, nullptr},
      {"nan", 0, "key value is not a number: 'nan'"},
      {"inf", 0, "key value is not a number: 'inf'"},
      {"-infinity", 0, "key value is not a number: '-infinity'"},
      {"0x1A", 0, "key value is not a number: '0x1A'"},
      {"1e400", 0,
       "key value '1e400' is out of range: beyond the largest double, 1.7976931348623157e308"},
      {"-1e309", 0,
       "key value '-1e309' is out of range: beyond the largest double, 1.7976931348623157e308"},
      {"1e-400", 0,
       "key value '1e-400' is out of range: nearer 0 than the smallest double, 4.9e-324"},
      {"+-1", -1, nullptr},  // one plus is dropped before the number is read
      {"++1", 0, "key value is not a number: '++1'"},
      {"1,5", 0, "key value is not a number: '1,5'"},
      {"1e", 0, "key value is not a number: '1e'"},
      {"-", 0, "key value is not a number: '-'"},
      {"+", 0, "key value is not a number: '+'"},
  };
  for (const SpellingCase &c : cases) {
    if (c.error != nullptr) {
      EXPECT_EQ(testing_support::sceneTextFaultText(withKeyValue(c.word)),
                std::string("line 9: ") + c.error)
          << c.word;
      continue;
    }
    SceneRead read = hostsim::readSceneText(withKeyValue(c.word));
    double value = read.scene.items()[0].channels[0].keys[0].value;
    EXPECT_EQ(value, c.value) << c.word;
    // 0 and -0 compare equal, so only the sign bit shows that the minus of -0 was kept.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.word;
  }
}

// 2147483648 still fits 64 bits, so it is read and then found outside the range, while the twenty
// nines do not fit and are quoted as written. An id is at most 32 bits: 100000000 has nine hex
// digits and is refused. Upper-case digits are taken but the message shows the id in lower case.
// The bound 268435455 is 2^28 - 1, the largest number that fits beside the kind digit.
TEST(SceneFileRead, WholeNumbersAndIdsAreReadAsWrittenOrRefused) {
  const struct {
    const char *line;   // a line after `AddNullObject N` in a v4 scene
    const char *error;  // the error's text; null when it reads
  } cases[] = {
      {"FirstFrame +3", nullptr},
      {"FirstFrame -0", nullptr},
      {"FirstFrame 0007", nullptr},
      {"FirstFrame 3.0", "line 4: frame is not a whole number: '3.0'"},
      {"FirstFrame 1e3", "line 4: frame is not a whole number: '1e3'"},
      {"FirstFrame +", "line 4: frame is not a whole number: '+'"},
      {"FirstFrame 2147483648", "line 4: frame 2147483648 is outside -2147483648 to 2147483647"},
      {"FirstFrame 99999999999999999999",
       "line 4: frame '99999999999999999999' is out of range: it must lie within -2147483648 to "
       "2147483647"},
      {"FirstFrame 0x10", "line 4: frame is not a whole number: '0x10'"},
      {"ParentItem 1000000a", "line 4: parent 1000000a names no item in the scene"},
      {"ParentItem 1000000A", "line 4: parent 1000000a names no item in the scene"},
      {"ParentItem 0x100000", "line 4: parent id is not a hex item id: '0x100000'"},
      {"ParentItem +1000000", "line 4: parent id is not a hex item id: '+1000000'"},
      {"ParentItem 100000000", "line 4: parent id is not a hex item id: '100000000'"},
      {"ParentObject +0", nullptr},
      {"ParentObject -1", "line 4: parent object number -1 is outside 0 to 268435455"},
  };
  for (const auto &c : cases) {
    const std::string text = std::string("LWSC\n4\nAddNullObject N\n") + c.line + "\n";
    // The fault's text is empty when the scene reads, so cases without an error are compared with
    // an empty string.
    EXPECT_EQ(testing_support::sceneTextFaultText(text), c.error ? c.error : "") << c.line;
  }
  // The table shows only that these spellings are accepted; here their values are checked too.
  SceneRead plus = hostsim::readSceneText("LWSC\n4\nFirstFrame +3\nLastFrame -0\n");
  EXPECT_EQ(plus.scene.firstFrame, 3);
  EXPECT_EQ(plus.scene.lastFrame, 0);
}

}  // namespace

namespace {

// When a text has several faults the reader must report the first. Columns are bytes counted from
// 1: in the escape case 2 bytes and 26 characters come before it, so it is at 29. That literal is
// split after the escape because the letters abc are hex digits and would be read as part of it.
TEST(SceneFileRead, LineEndsLengthsAndRefusedBytesGiveTheFirstFaultInTheText) {
  // The limit counts the text of a line without its line end, so a CRLF line may be just as long
  // as an LF one.
  const size_t longest = hostsim::SCENE_MAX_LINE;
  const std::string head = "LWSC\n3\n";
  // Exactly as long as allowed, so the byte after it decides the fault. A refused byte at column
  // 65537 is named itself; an ordinary byte there makes the line too long, whatever follows.
  const std::string full(longest, 'x');
  const struct {
    const char *what;
    std::string text;
    const char *error;  // null when it reads
  } cases[] = {
      {"the longest line", head + "C " + std::string(longest - 2, 'x') + "\n", nullptr},
      {"the longest line, CRLF", "LWSC\r\n3\r\nC " + std::string(longest - 2, 'x') + "\r\n",
       nullptr},
      {"the longest line, last and without an end", head + "C " + std::string(longest - 2, 'x'),
       nullptr},
      {"a byte too long", head + full + "y\n", "line 3: line longer than 65536 bytes"},
      {"a byte too long, last", head + full + "y", "line 3: line longer than 65536 bytes"},
      {"a byte too long, CRLF", head + full + "y\r\n", "line 3: line longer than 65536 bytes"},
      {"a binary byte right after the longest line", head + full + "\x01\n",
       "line 3: binary byte 0x01 at column 65537: not a scene file's text"},
      {"a carriage return right after the longest line", head + full + "\rx\n",
       "line 3: carriage return without a line feed at column 65537"},
      {"a binary byte past the longest line", head + full + "y\x01\n",
       "line 3: line longer than 65536 bytes"},
      {"a carriage return ending the file", head + "C x\r",
       "line 3: carriage return without a line feed at column 4"},
      {"two carriage returns before a feed", head + "C x\r\r\n",
       "line 3: carriage return without a line feed at column 4"},
      {"a binary byte before a long line", head + "C \x7f\n" + full + "y\n",
       "line 3: binary byte 0x7f at column 3: not a scene file's text"},
      {"a long line before a binary byte", head + full + "y\nC \x02\n",
       "line 3: line longer than 65536 bytes"},
      {"a zero byte", head + std::string("C \0\n", 4),
       "line 3: binary byte 0x00 at column 3: not a scene file's text"},
      {"an escape deep in a word",
       head + "C 0123456789abcdef0123456789\x1b"
              "abc\n",
       "line 3: binary byte 0x1b at column 29: not a scene file's text"},
      {"tabs and UTF-8", head + "AddNullObject \t\xc3\xa9t\xc3\xa9\n", nullptr},
      {"LF, then CRLF", "LWSC\n3\r\n", nullptr},
  };
  for (const auto &c : cases) {
    if (c.error == nullptr) {
      // An accepted text must also be written back unchanged, including a last line without an end
      // and a mix of LF and CRLF.
      EXPECT_EQ(hostsim::readSceneText(c.text).file.write(), c.text) << c.what;
    } else {
      EXPECT_EQ(testing_support::sceneTextFaultText(c.text), c.error) << c.what;
    }
  }
}

// A regular file is read whatever its size: one larger than the memory the
// process may have says so, rather than a bound of the reader's own. The
// 32-bit Windows tool meets that at a few GB; elsewhere the test holds the
// process to 512 MB. A sparse file costs the disk nothing.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESTROW_TEST_UNDER_ASAN 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VESTROW_TEST_UNDER_ASAN)
// Left out under AddressSanitizer, which reserves far more address space than the limit set below
// allows.
TEST(SceneFileRead, AFileLargerThanMemoryIsOutOfMemory) {
  // In this style the child process starts the test program anew instead of continuing from a
  // fork, so it does not inherit the state of other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::ScratchDir dir;
  const std::string path = dir.file("huge.lws");
  testing_support::writeFile(path, "LWSC\n3\n");
  // 3 GiB, the 3072 MB of the expected message. The suffix is needed because 3 << 30 does not fit
  // a 32-bit int.
  std::filesystem::resize_file(path, 3ull << 30);
  auto readIt = [&] {
#ifndef _WIN32
    // Limits the whole address space to 512 MB, so the memory for the file cannot be had. It is
    // set inside the lambda because that runs in the child only; the tests after this one keep
    // their memory.
    struct rlimit memory = {512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    try {
      hostsim::readSceneFile(path);
    } catch (const hostsim::Fault &fault) {
      // The expected text is matched against what the child writes to its error output, so the
      // fault has to be printed there.
      std::fprintf(stderr, "%s\n", fault.what());
      std::exit(1);
    }
    // A read that succeeds ends with 0 and so fails the test, which waits for exit code 1.
    std::exit(0);
  };
  EXPECT_EXIT(readIt(), testing::ExitedWithCode(1),
              "huge.lws: out of memory: its 3072 MB do not fit");
}
#endif

}  // namespace

// A loaded object keeps its file as the scene names it and the layer it is,
// for the meshes read later; nulls and other kinds have none.
TEST(SceneFileRead, ObjectFilesAndLayers) {
  struct Case {
    const char *scene;
    const char *file;
    std::optional<int32_t> layer;  // none: the whole file
  };
  // The versions put different things before the file: version 1 nothing, version 3 the layer,
  // version 5 the layer and the id.
  const Case cases[] = {
      {"LWSC\n1\n\nLoadObject Objects\\Box Big.lwo\n", "Objects\\Box Big.lwo", {}},
      {"LWSC\n3\n\nLoadObjectLayer 2 ../LWO/Arm.lwo\n", "../LWO/Arm.lwo", 2},
      {"LWSC\n5\n\nLoadObjectLayer 3 10000000 C:Objects/Arm Tip.lwo\n", "C:Objects/Arm Tip.lwo", 3},
      // A layer no file has is kept as written, for the meshes to refuse.
      {"LWSC\n5\n\nLoadObjectLayer 0 10000000 Arm.lwo\n", "Arm.lwo", 0},
      {"LWSC\n5\n\nAddNullObject 10000000 Null\n", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene);
    SceneRead read = hostsim::readSceneText(c.scene);
    const hostsim::Item &item = read.scene.items().front();
    // The path is kept exactly as written, backslashes, spaces and prefix included, unlike the
    // item's name, which is cut down to the bare file name.
    EXPECT_EQ(item.objectFile, c.file);
    // An absent layer and layer 0 are different answers, and comparing the optionals keeps them
    // apart.
    EXPECT_EQ(item.objectLayer, c.layer);
  }
}
