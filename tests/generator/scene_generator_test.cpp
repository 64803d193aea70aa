// Generated scenes: what they read back as, their Vestrow blocks through the
// module's own load and save, sameness from a seed, sized scenes, bad shapes.
#include "tests/generator/scene_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "hostsim/files/handler_blocks.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/files/stored_block.h"
#include "hostsim/link/state_lines.h"
#include "tests/support/loaded_module.h"

namespace {

using generator::SceneShape;
using hostsim::ItemKind;

// Every field set here differs from its default, so a generator that ignored one would show up in
// the counts and times below. The event limits and drivenSources keep their defaults: 1 to 10
// events, sources among objects and bones only.
SceneShape mixedShape() {
  SceneShape shape;
  shape.seed = 42;
  shape.objects = 7;
  shape.bonesPerObject = 5;
  shape.lights = 2;
  shape.cameras = 3;
  // Four keyed channels of nine, or of a camera's six, leave both keyed and single-key channels on
  // every item that expectKeyed visits.
  shape.keyedChannels = 4;
  shape.keysPerChannel = 5;
  shape.firstFrame = 10;
  shape.lastFrame = 130;
  shape.framesPerSecond = 24;
  shape.drivenTargets = 6;
  return shape;
}

// Null for a missing name and also for one that occurs twice within the kind, so each non-null
// check on the result proves the name unique as well.
const hostsim::Item *named(const hostsim::Scene &scene, ItemKind kind, const std::string &name) {
  std::vector<ItemId> found = scene.findByName(kind, name);
  return found.size() == 1 ? scene.find(found[0]) : nullptr;
}

TEST(SceneGenerator, ReadsBackWithTheItemsKeysAndBlocksOfItsShapeAndWritesBackUnchanged) {
  const SceneShape shape = mixedShape();
  const std::string text = generator::generateScene(shape);
  hostsim::SceneRead read = hostsim::readSceneText(text);
  EXPECT_EQ(read.file.write(), text);

  const hostsim::Scene &scene = read.scene;
  EXPECT_EQ(read.file.version(), 5);
  EXPECT_EQ(scene.framesPerSecond, 24);
  EXPECT_EQ(scene.firstFrame, 10);
  EXPECT_EQ(scene.lastFrame, 130);
  std::map<ItemKind, int> kinds;
  for (const hostsim::Item &item : scene.items()) ++kinds[item.kind];
  // Driven targets are null objects too, so they count with the plain ones: 13 in all.
  EXPECT_EQ(kinds[ItemKind::Object], 7 + 6);
  EXPECT_EQ(kinds[ItemKind::Bone], 7 * 5);
  EXPECT_EQ(kinds[ItemKind::Light], 2);
  EXPECT_EQ(kinds[ItemKind::Camera], 3);

  // Keys hold seconds, not frames: frame 10 at 24 frames per second is about 0.4167 s, frame 130
  // about 5.4167 s.
  const double firstTime = 10.0 / 24, lastTime = 130.0 / 24;
  // A failed ASSERT inside the lambda leaves only the lambda, so the remaining items are still
  // checked.
  auto expectKeyed = [&](const hostsim::Item &item, int channels) {
    for (int c = 0; c < channels; ++c) {
      const std::vector<hostsim::Key> &keys = item.channels[c].keys;
      if (c < shape.keyedChannels) {
        // The size must hold before front() and back() are read, which are undefined on an empty
        // vector.
        ASSERT_EQ(keys.size(), 5u) << item.name << " channel " << c;
        EXPECT_DOUBLE_EQ(keys.front().time_s, firstTime) << item.name;
        EXPECT_DOUBLE_EQ(keys.back().time_s, lastTime) << item.name;
        for (const hostsim::Key &key : keys) {
          EXPECT_TRUE(key.shape == hostsim::SHAPE_LINEAR || key.shape == hostsim::SHAPE_TCB);
        }
      } else {
        ASSERT_EQ(keys.size(), 1u) << item.name << " channel " << c;
        // An unkeyed channel rests at its neutral value: 1 for the scale channels, 0 for position
        // and rotation.
        EXPECT_EQ(keys[0].value, c >= hostsim::CH_SX ? 1.0 : 0.0);
      }
    }
  };

  for (int o = 1; o <= shape.objects; ++o) {
    const hostsim::Item *object = named(scene, ItemKind::Object, generator::generatedObjectName(o));
    ASSERT_NE(object, nullptr) << o;
    expectKeyed(*object, 9);
    ItemId above = 0;  // the first bone hangs from its object
    for (int b = 1; b <= shape.bonesPerObject; ++b) {
      const hostsim::Item *bone = named(scene, ItemKind::Bone, generator::generatedBoneName(o, b));
      ASSERT_NE(bone, nullptr) << o << " " << b;
      EXPECT_EQ(bone->boneObject, object->id);
      EXPECT_EQ(bone->parent, above) << bone->name;
      expectKeyed(*bone, 9);
      // The expected parent moves down the chain: bone 1 has parent 0, bone 2 the id of bone 1,
      // and so on. The owning object is recorded in boneObject, not in parent.
      above = bone->id;
    }
  }
  for (int l = 1; l <= shape.lights; ++l) {
    const hostsim::Item *light = named(scene, ItemKind::Light, "Light " + std::to_string(l));
    ASSERT_NE(light, nullptr);
    expectKeyed(*light, 9);
  }
  // Cameras have no scale channels, so only the first six are looked at.
  for (int c = 1; c <= shape.cameras; ++c) {
    const hostsim::Item *camera = named(scene, ItemKind::Camera, "Camera " + std::to_string(c));
    ASSERT_NE(camera, nullptr);
    expectKeyed(*camera, 6);
  }

  const std::vector<hostsim::HandlerBlock> &blocks = read.file.handlerBlocks();
  ASSERT_EQ(blocks.size(), 6u);
  for (int t = 1; t <= shape.drivenTargets; ++t) {
    const hostsim::Item *target = named(scene, ItemKind::Object, generator::generatedDrivenName(t));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->parent, 0u);
    // Target names count from 1 and blocks from 0, and the blocks stand in target order: "Driven
    // 1" owns blocks[0].
    const hostsim::HandlerBlock &block = blocks[t - 1];
    EXPECT_EQ(block.item, target->id);
    EXPECT_EQ(block.serverName, "ZR_Vestrow");
    EXPECT_EQ(block.slot, 1);
    // One key per channel even though the shape asks for four keyed channels, since driven targets
    // are exempt from keying.
    for (const hostsim::Envelope &channel : target->channels) EXPECT_EQ(channel.keys.size(), 1u);
  }
}

// The blocks are what the module reads and what its save writes back.
class GeneratedBlocks : public testing_support::ModuleTest {};

TEST_F(GeneratedBlocks, LoadIntoTheModuleAsEventsOfTheSceneAndSaveBackTheSameText) {
  SceneShape shape = mixedShape();
  shape.drivenTargets = 40;  // enough events to meet every kind of assignment
  const std::string text = generator::generateScene(shape);
  hostsim::SceneRead read = hostsim::readSceneText(text);
  std::vector<hostsim::HandlerBinding> bindings;
  // Only the Vestrow server name resolves to the loaded module's handler table; any other name
  // gets null.
  hostsim::HandlerResolver resolve = [this](const std::string &server) -> const HandlerTable * {
    return server == hostsim::kVestrowServerName ? &handler : nullptr;
  };
  hostsim::attachHandlers(read.file, read.scene, resolve, bindings);
  ASSERT_EQ(bindings.size(), 40u);

  // What each instance holds, as its save writes it and the host side reads it.
  std::set<int> itemTypes, counts;
  // Gathered over all events of all targets and checked after the loop, because a single event
  // need not show any of these cases.
  bool world = false, local = false, rotationFromPosition = false, backward = false;
  for (const hostsim::HandlerBinding &binding : bindings) {
    hostsim::BlockWriter writer;
    // Reading the instance through its own save shows what load really stored, rather than what
    // the file's text says.
    binding.table->save(binding.instance, writer.state());
    const hostsim::StoredBlock held = hostsim::readStoredBlock(writer.lines());
    EXPECT_TRUE(held.problems.empty());
    EXPECT_EQ(held.enable, 1);
    ASSERT_GE(held.events.size(), 1u);
    ASSERT_LE(held.events.size(), 10u);
    counts.insert(static_cast<int>(held.events.size()));
    for (size_t e = 0; e < held.events.size(); ++e) {
      const hostsim::StoredEvent &event = held.events[e];
      // Events are ordered by putFrame, and equal frames are allowed.
      if (e > 0) {
        EXPECT_LE(held.events[e - 1].putFrame, event.putFrame);
      }
      ASSERT_TRUE(event.itemType == hostsim::STORED_OBJECT ||
                  event.itemType == hostsim::STORED_BONE);
      itemTypes.insert(event.itemType);
      EXPECT_NE(named(read.scene, hostsim::kindOfItemType(event.itemType), event.sourceName),
                nullptr)
          << event.sourceName;
      for (int frame : {event.putFrame, event.startFrame, event.endFrame}) {
        EXPECT_GE(frame, shape.firstFrame);
        EXPECT_LE(frame, shape.lastFrame);
      }
      EXPECT_NE(event.startFrame, event.endFrame);
      // The rate's sign follows the direction of the source range: start 90 and end 30 must not
      // have a rate above 0. The check before it rules out an empty range, which has no direction.
      EXPECT_EQ(event.playRate > 0, event.endFrame > event.startFrame);
      backward = backward || event.playRate < 0;
      for (int c = 0; c < 6; ++c) {
        // Channel bits and the World bit only; no channel beyond B (6).
        const int channel = hostsim::sourceChannel(event.assign[c]);
        // Only the low four bits may be set. The limit of 6 is still needed, because 7 would pass
        // the mask.
        ASSERT_EQ(event.assign[c] & ~15, 0);
        ASSERT_LE(channel, 6);
        // Channel 0 means nothing drives this channel, so it must not count towards the world or
        // local cases.
        if (channel == 0) continue;
        (hostsim::readsWorld(event.assign[c]) ? world : local) = true;
        // The target index c counts from 0 and the source channel from 1: c = 4 with channel 2 is
        // P driven by Y.
        if (c >= 3 && channel <= 3) rotationFromPosition = true;
        if (c < 3) {
          EXPECT_LE(channel, 3) << "a position channel driven by a position";
        }
      }
    }
  }
  EXPECT_EQ(itemTypes, (std::set<int>{hostsim::STORED_OBJECT, hostsim::STORED_BONE}));
  EXPECT_GT(counts.size(), 3u);  // the event counts vary between targets
  EXPECT_TRUE(world);
  EXPECT_TRUE(local);
  EXPECT_TRUE(rotationFromPosition);
  EXPECT_TRUE(backward);

  hostsim::saveHandlers(read.file, bindings);
  // Equality of the whole text means the generator must format block numbers exactly as the
  // module's save does.
  EXPECT_EQ(read.file.write(), text);
  hostsim::destroyHandlers(read.scene);
}

TEST(SceneGenerator, TheSameShapeAndSeedGiveTheSameTextAnotherSeedAnother) {
  SceneShape shape = mixedShape();
  const std::string text = generator::generateScene(shape);
  EXPECT_EQ(generator::generateScene(shape), text);
  shape.seed = 43;
  std::string other = generator::generateScene(shape);
  EXPECT_NE(other, text);
  hostsim::readSceneText(other);  // it reads

  shape = mixedShape();
  // Equal limits leave the seed no choice of count, so every block's header must read "1 10".
  shape.minEvents = shape.maxEvents = 10;
  shape.bonesPerObject = 0;
  hostsim::SceneRead read = hostsim::readSceneText(generator::generateScene(shape));
  for (const hostsim::HandlerBlock &block : read.file.handlerBlocks()) {
    ASSERT_FALSE(block.lines.empty());
    EXPECT_EQ(block.lines[0], "1 10");
    // A header, then nine lines per event: type, name, timing and six channels, which makes 91.
    // The type lines fall at 1, 10, 19 and so on up to 82.
    ASSERT_EQ(block.lines.size(), 1u + 10 * 9);
    for (int e = 0; e < 10; ++e) EXPECT_EQ(block.lines[1 + 9 * e], "0");  // objects only
  }
}

TEST(SceneGenerator, ASizedShapeComesCloseToTheSizeAskedWithKeysBetweenFrames) {
  SceneShape shape;
  shape.objects = 20;
  shape.bonesPerObject = 4;
  shape.keyedChannels = 9;
  shape.lastFrame = 30;  // fewer frames than keys: keys fall between frames
  shape.drivenTargets = 10;
  const size_t bytes = 2'000'000;
  SceneShape sized = generator::shapeOfSize(shape, bytes);
  // Frames 0 to 30 are 31 whole frames, so more than 31 keys cannot all fall on whole frames.
  EXPECT_GT(sized.keysPerChannel, 31);
  std::string text = generator::generateScene(sized);
  // Multiplying before dividing keeps the integer bounds exact: 1,940,000 and 2,060,000 bytes.
  EXPECT_GT(text.size(), bytes * 97 / 100);
  EXPECT_LT(text.size(), bytes * 103 / 100);
  hostsim::SceneRead read = hostsim::readSceneText(text);
  const hostsim::Item *object = named(read.scene, ItemKind::Object, "Object 20");
  ASSERT_NE(object, nullptr);
  // The last channel of the last object, so the chosen key count is seen to hold to the end of the
  // objects.
  EXPECT_EQ(object->channels[hostsim::CH_SZ].keys.size(),
            static_cast<size_t>(sized.keysPerChannel));
  EXPECT_EQ(read.file.write(), text);
}

TEST(SceneGenerator, ShapesOutOfRangeAreRefused) {
  // Each case starts from a shape that generates without error, so the exception can come only
  // from the change made to it.
  auto refused = [](void (*change)(SceneShape &)) {
    SceneShape shape = mixedShape();
    change(shape);
    EXPECT_THROW(generator::generateScene(shape), std::invalid_argument);
  };
  refused([](SceneShape &s) { s.minEvents = 0; });
  refused([](SceneShape &s) { s.maxEvents = 11; });
  // Both values are within 1 to 10 on their own; only their order is wrong.
  refused([](SceneShape &s) { s.minEvents = 5, s.maxEvents = 4; });
  refused([](SceneShape &s) { s.keysPerChannel = 1; });
  refused([](SceneShape &s) { s.keyedChannels = 10; });
  refused([](SceneShape &s) { s.lastFrame = s.firstFrame; });
  refused([](SceneShape &s) { s.bonesPerObject = 4097; });
  // The limit counts objects and driven targets together when there are bones: 65,536 + 1 is one
  // too many.
  refused([](SceneShape &s) { s.objects = 65536, s.drivenTargets = 1; });
  refused([](SceneShape &s) { s.objects = 0; });  // driven targets without sources
  refused([](SceneShape &s) { s.framesPerSecond = 0; });
}

}  // namespace
