// evaluate through the loaded module, on the stand-in host's scene.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/record/host_fixture.h"

namespace {

using hostsim::HostCall;
using hostsim::ItemKind;
using hostsim::Vec3;

// Checks how the module turns a list of timed events into the target's motion, by comparing the
// resulting position and rotation and the host calls made on the way. The fixture puts a Target
// with known own values into the simulated scene and attaches an instance to it. Tests then add
// events with addEvent, run evaluateAt and read the outcome from its return value, from the event
// and instance fields, or from calls() and callsOf(). One instance serves all the cases of a
// table, so those loops set eventCount back to 0 between cases. The call record is cleared at the
// start of an evaluation, so it has to be read before the next one.
constexpr double kPi = 3.141592653589793;

class Evaluation : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    target = host.scene.add(ItemKind::Object, "Target");
    hostsim::Item *item = host.scene.find(target);
    // Six different values, so a mixed-up channel shows. The first three must equal ownPosition
    // and the last three ownRotation, which tests use as the expected result for channels that no
    // event drives.
    const double own[6] = {-1, -2, -3, -0.1, -0.2, -0.3};
    for (int c = 0; c < 6; ++c) item->setConstant(static_cast<hostsim::Channel>(c), own[c]);
    instance = attach(target);
  }

  // Evaluates the target at `frame` and returns what the module made of it.
  hostsim::LocalMotion evaluateAt(double frame) {
    // Drops what SetUp and earlier evaluations recorded, so an empty record afterwards proves that
    // this evaluation asked the host nothing.
    host.services.clearCalls();
    return motionAt(target, frame);
  }

  // Copies the matching calls in the order they were made, so the result stays valid after a later
  // evaluateAt clears the record.
  std::vector<HostCall> callsOf(const std::string &op) {
    std::vector<HostCall> found;
    for (const HostCall &call : calls()) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }

  // Positions are in scene units and rotations in radians, in the order H, P, B. The values are
  // constants, so a source reads the same at whatever frame an event maps to.
  ItemId addObject(const std::string &name, Vec3 position, Vec3 rotation = {0, 0, 0},
                   ItemId parent = 0) {
    ItemId id = host.scene.add(ItemKind::Object, name, parent);
    hostsim::Item *item = host.scene.find(id);
    for (int i = 0; i < 3; ++i) {
      // Casting an offset from CH_X or CH_H works only while the three channels of a group have
      // consecutive numbers.
      item->setConstant(static_cast<hostsim::Channel>(hostsim::CH_X + i), position[i]);
      item->setConstant(static_cast<hostsim::Channel>(hostsim::CH_H + i), rotation[i]);
    }
    return id;
  }

  const Vec3 ownPosition{-1, -2, -3};
  const Vec3 ownRotation{-0.1, -0.2, -0.3};
  ItemId target = 0;
  MotionInstance *instance = nullptr;
};

// An enable other than 1, or an empty event list, has to end the evaluation before names are
// resolved. The cases try 0, 2 and -1 with one event, then 1 with none.
TEST_F(Evaluation, GuardsStopBeforeAnyHostCallOrLookup) {
  addObject("Source", {5, 5, 5});  // what a lookup would find
  struct Case {
    int32_t enable, eventCount;
  } cases[] = {{0, 1}, {2, 1}, {-1, 1}, {1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "enable " << c.enable << " events " << c.eventCount);
    // Covers frames 0 to 99 at rate 1, so frame 10 lies inside it and nothing but the guard can
    // stop the event from driving.
    MotionEvent &event = addEvent(instance, 0, 0, 100, 1.0, 0);
    // Left unresolved with a name that exists in the scene: a lookup that ran by mistake would set
    // resolved to 1 and fill in itemId.
    event.resolved = 0;
    std::snprintf(event.itemName, sizeof event.itemName, "Source");
    assign(event, 0, ASSIGN_X);
    instance->enable = c.enable;
    // Must follow addEvent, since the last case hides an event that is really there behind a count
    // of 0.
    instance->eventCount = c.eventCount;
    instance->lastSourceItem = 0;

    hostsim::LocalMotion result = evaluateAt(10);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(event.resolved, 0);
    EXPECT_EQ(event.itemId, 0u);
    EXPECT_EQ(instance->lastSourceItem, 0u);
    EXPECT_EQ(result.position, ownPosition);
    instance->eventCount = 0;
  }
}

// An event covers (end - start) / rate target frames from its put frame on, with the end excluded,
// and reads start + (frame - put) * rate. With put 10, start 0, end 20 and rate 2 that is ten
// frames, 10 to 19, and frame 15 reads 0 + 5 * 2 = 10. Start 20, end 10 and rate -2 give -10 / -2
// = 5 frames, and frame 12 reads 20 - 4 = 16. Rate 0 has no such length: it holds the start frame
// without end, unless start equals end. Where two events overlap, the later in the list drives.
TEST_F(Evaluation, ChoosesTheActiveEventAndMapsTime) {
  struct Span {
    // put counts on the target's timeline, start and end on the source's.
    int32_t put, start, end;
    double rate;
  };
  struct Case {
    const char *name;
    std::vector<Span> events;
    double frame;
    int active;          // index of the driving event, -1 for none
    // Not looked at when active is -1, because the loop moves on before comparing it.
    double sourceFrame;  // the frame it reads
  };
  // clang-format off
  const Case cases[] = {
      {"at the start: active", {{10, 0, 20, 1}}, 10, 0, 0},
      {"before the start", {{10, 0, 20, 1}}, 9, -1, 0},
      {"just before the end", {{10, 0, 20, 1}}, 29, 0, 19},
      {"at the end: not active", {{10, 0, 20, 1}}, 30, -1, 0},
      {"overlap: the later drives", {{0, 0, 100, 1}, {10, 50, 60, 1}}, 15, 1, 55},
      {"overlap: the earlier takes over", {{0, 0, 100, 1}, {10, 50, 60, 1}}, 20, 0, 20},
      {"overlap: before the later", {{0, 0, 100, 1}, {10, 50, 60, 1}}, 9, 0, 9},
      {"same put frame: the later drives", {{10, 0, 50, 1}, {10, 0, 5, 1}}, 12, 1, 2},
      {"same put frame: then the earlier", {{10, 0, 50, 1}, {10, 0, 5, 1}}, 16, 0, 6},
      {"end equals start", {{0, 5, 5, 1}}, 0, -1, 0},
      {"end below start, positive rate", {{0, 20, 10, 1}}, 5, -1, 0},
      {"negative rate plays backwards", {{10, 20, 10, -1}}, 10, 0, 20},
      {"negative rate, midway", {{10, 20, 10, -1}}, 15, 0, 15},
      {"negative rate, last covered frame", {{10, 20, 10, -1}}, 19, 0, 11},
      {"negative rate, its end", {{10, 20, 10, -1}}, 20, -1, 0},
      {"rate -2 covers half as many frames", {{10, 20, 10, -2}}, 12, 0, 16},
      {"rate -2, its end", {{10, 20, 10, -2}}, 15, -1, 0},
      {"rate 0 holds the start frame", {{10, 5, 6, 0}}, 10, 0, 5},
      {"rate 0 holds it forever", {{10, 5, 6, 0}}, 100000, 0, 5},
      {"rate 0 before its put frame", {{10, 5, 6, 0}}, 9, -1, 0},
      {"rate 0 with equal frames is never active", {{10, 5, 5, 0}}, 10, -1, 0},
      {"rate 0 with equal frames, later", {{10, 5, 5, 0}}, 50, -1, 0},
      {"rate 2: frame 15 reads 10", {{10, 0, 20, 2}}, 15, 0, 10},
      {"rate 2: frame 19 reads 18", {{10, 0, 20, 2}}, 19, 0, 18},
      {"rate 2: covers up to 20", {{10, 0, 20, 2}}, 20, -1, 0},
      {"frame difference past 32 bits", {{0, INT32_MIN, INT32_MAX, 1}}, 0, 0, INT32_MIN},
      {"negative difference past 32 bits", {{0, INT32_MAX, INT32_MIN, 1}}, 0, -1, 0},
      {"fractional target frame", {{10, 0, 20, 1}}, 12.5, 0, 2.5},
  };
  // clang-format on
  std::vector<ItemId> sources{addObject("S0", {0, 0, 0}), addObject("S1", {0, 0, 0})};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    instance->eventCount = 0;
    for (size_t e = 0; e < c.events.size(); ++e) {
      const Span &s = c.events[e];
      // Event e reads source e, so the item in a recorded call tells which event drove. A case can
      // therefore hold no more events than there are sources, two.
      assign(addEvent(instance, s.put, s.start, s.end, s.rate, sources[e]), 0, ASSIGN_X);
    }
    evaluateAt(c.frame);
    std::vector<HostCall> reads = callsOf("param");
    if (c.active < 0) {
      // Looks at all calls rather than just the param reads: without an active event even the
      // target's own values must not be fetched.
      EXPECT_TRUE(calls().empty());
      continue;
    }
    ASSERT_EQ(reads.size(), 6u);
    for (const HostCall &read : reads) {
      EXPECT_EQ(read.item, sources[c.active]);
      // The host is asked in seconds, so the time is turned back into frames. The tolerance grows
      // with the frame number: near INT32_MIN it is about 2.1 frames, while for frames up to 1 it
      // stays at 1e-9.
      EXPECT_NEAR(read.time * host.scene.framesPerSecond, c.sourceFrame,
                  1e-9 * std::max(1.0, std::abs(c.sourceFrame)));
    }
  }
}

// A driven channel becomes source value times amplitude, replacing the target's own value; an
// undriven one keeps it. Source sits under Rig, which is moved and turned by 0.5, so local and
// World readings differ: its heading is 0.25 locally and 0.5 + 0.25 = 0.75 in World.
TEST_F(Evaluation, MapsChannelsWithAmplitudesAndUnitCrossings) {
  const ItemId rig = addObject("Rig", {10, 20, 30}, {0.5, 0, 0});
  const ItemId source = addObject("Source", {1, 2, 3}, {0.25, 0, 0}, rig);
  const ItemId ninety = addObject("Ninety", {90, 0, 0}, {kPi / 2, 0, 0});
  const double c5 = std::cos(0.5), s5 = std::sin(0.5);
  // Converts between scene units and radians: a position driving a rotation is multiplied by it, a
  // rotation driving a position is divided by it. It is slightly below pi / 180, which is why pi /
  // 2 comes out as 90.0000000002837 and not 90. The expected literals depend on these exact
  // digits.
  const double k = 0.017453292519888277;
  const int W = ASSIGN_WORLD;
  struct Case {
    const char *name;
    ItemId source;
    std::array<ChannelAssign, 6> assign;
    std::array<double, 6> amplitude;
    Vec3 position, rotation;
    double tolerance;  // 0: bit for bit
  };
  // clang-format off
  const Case cases[] = {
      {"all six 0: the own values go back", source, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
       ownPosition, ownRotation, 0},
      {"World with channel 0 keeps the own value", source, {W, W, W, W, W, W},
       {2, 2, 2, 2, 2, 2}, ownPosition, ownRotation, 0},
      {"90 units driving H", ninety, {0, 0, 0, ASSIGN_X, 0, 0}, {1, 1, 1, 1, 1, 1},
       ownPosition, {1.570796326789945, -0.2, -0.3}, 0},
      {"a heading of pi/2 driving X", ninety, {ASSIGN_H, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
       {90.0000000002837, -2, -3}, ownRotation, 0},
      {"local position, channels crossed", source, {ASSIGN_Z, ASSIGN_X, ASSIGN_Y, 0, 0, 0},
       {1, 1, 1, 1, 1, 1}, {3, 1, 2}, ownRotation, 0},
      {"amplitude -1 mirrors, 0 gives 0", source,
       {ASSIGN_X, ASSIGN_Y, ASSIGN_Z, ASSIGN_H, ASSIGN_P, ASSIGN_B}, {-1, 0, 2, -1, 0, 4},
       {-1, 0, 6}, {-0.25, 0, 0}, 0},
      {"World position", source, {ASSIGN_X | W, ASSIGN_Y | W, ASSIGN_Z | W, 0, 0, 0},
       {1, 1, 1, 1, 1, 1}, {10 + c5 + 3 * s5, 22, 30 - s5 + 3 * c5}, ownRotation, 1e-12},
      {"World rotation", source, {0, 0, 0, ASSIGN_H | W, ASSIGN_P | W, ASSIGN_B | W},
       {1, 1, 1, 1, 1, 1}, ownPosition, {0.75, 0, 0}, 1e-12},
      {"World rotation on a position channel comes from the axes", source,
       {ASSIGN_H | W, ASSIGN_H, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0.75 / k, 0.25 / k, -3},
       ownRotation, 1e-9},
      {"a position on a rotation channel, one unit a degree", source,
       {0, 0, 0, 0, ASSIGN_Y, ASSIGN_Y | W}, {1, 1, 1, 1, 1, 0.5}, ownPosition,
       {-0.1, 2 * k, 11 * k}, 1e-15},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    instance->eventCount = 0;
    instance->lastSourceItem = 0;
    MotionEvent &event = addEvent(instance, 0, 0, 100, 1.0, c.source);
    // Writes all six channels, zeros included, so nothing from the case before can linger in the
    // event.
    for (int n = 0; n < 6; ++n) assign(event, n, c.assign[n], c.amplitude[n]);
    hostsim::LocalMotion result = evaluateAt(3);
    for (int i = 0; i < 3; ++i) {
      if (c.tolerance == 0) {
        EXPECT_EQ(result.position[i], c.position[i]) << "position " << i;
        EXPECT_EQ(result.rotation[i], c.rotation[i]) << "rotation " << i;
      } else {
        EXPECT_NEAR(result.position[i], c.position[i], c.tolerance) << "position " << i;
        EXPECT_NEAR(result.rotation[i], c.rotation[i], c.tolerance) << "rotation " << i;
      }
    }
    // The source is noted even when all six channels are 0, and the reset above makes sure that
    // this case wrote it.
    EXPECT_EQ(instance->lastSourceItem, c.source);
  }
}

// Frame 14 is 4 past the put frame, so at rate 0.5 the source is read at 40 + 4 * 0.5 = 42. The
// target is read and written at its own time, for 14.
TEST_F(Evaluation, AnActiveCallMakesTenHostCallsInOrder) {
  const ItemId source = addObject("Source", {1, 2, 3}, {0.25, 0, 0});
  MotionEvent &event = addEvent(instance, 10, 40, 80, 0.5, source);
  assign(event, 0, ASSIGN_X);
  evaluateAt(14);
  const double t = timeOf(14), sourceTime = timeOf(42);
  struct Expected {
    const char *op;
    ItemId item;
    int32_t code;
  };
  // clang-format off
  const Expected expected[] = {
      {"getParam", target, PARAM_POSITION}, {"getParam", target, PARAM_ROTATION},
      {"param", source, PARAM_WORLD_POSITION}, {"param", source, PARAM_RIGHT},
      {"param", source, PARAM_UP},          {"param", source, PARAM_FORWARD},
      {"param", source, PARAM_POSITION},    {"param", source, PARAM_ROTATION},
      {"setParam", target, PARAM_POSITION}, {"setParam", target, PARAM_ROTATION},
  };
  // clang-format on
  ASSERT_EQ(calls().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const HostCall &call = calls()[i];
    EXPECT_EQ(call.op, expected[i].op);
    EXPECT_EQ(call.item, expected[i].item);
    EXPECT_EQ(call.code, expected[i].code);
    if (call.op == "param") {
      // The source time is computed, so rounding is allowed for; the target's time must be passed
      // on unchanged.
      EXPECT_NEAR(call.time, sourceTime, 1e-12);
    } else {
      EXPECT_EQ(call.time, t);
    }
  }
  // X is the one channel assigned, yet both vectors are written back, the rest with the target's
  // own values.
  EXPECT_EQ(calls()[8].value, (Vec3{1, -2, -3}));
  EXPECT_EQ(calls()[9].value, ownRotation);

  // No event covers frame 9: nothing is asked at all.
  evaluateAt(9);
  EXPECT_TRUE(calls().empty());
}

// A lookup walks the items of the event's kind to the end and keeps the last match, so equal names
// in other kinds must not disturb it.
TEST_F(Evaluation, TheLastOfTwoSourcesOfOneNameWins) {
  ItemId objectA = host.scene.add(ItemKind::Object, "Twin");
  host.scene.add(ItemKind::Light, "Twin");
  ItemId lightB = host.scene.add(ItemKind::Light, "Twin");
  ItemId objectB = host.scene.add(ItemKind::Object, "Twin");
  host.scene.add(ItemKind::Camera, "Twin");
  ItemId cameraB = host.scene.add(ItemKind::Camera, "Twin");
  host.scene.add(ItemKind::Object, "twin");  // names compare case-sensitively
  host.scene.add(ItemKind::Bone, "Hand", 0, objectA);
  host.scene.add(ItemKind::Bone, "Hand", 0, objectB);
  ItemId lastHand = host.scene.add(ItemKind::Bone, "Hand", 0, objectB);
  host.scene.add(ItemKind::Bone, "Other", 0, objectB);
  host.scene.add(ItemKind::Bone, "Twin", 0, objectB);
  struct Case {
    int32_t itemType;
    const char *name;
    ItemId before, after;
    // clang-format off
  } cases[] = {
      {ITEM_TYPE_OBJECT, "Twin", 0, objectB},
      {ITEM_TYPE_LIGHT, "Twin", 0, lightB},
      {ITEM_TYPE_CAMERA, "Twin", 0, cameraB},
      {ITEM_TYPE_BONE, "Hand", 0, lastHand},
      {ITEM_TYPE_BONE, "Nobody", objectA, objectA},  // no match keeps the id it had
      {ITEM_TYPE_OBJECT, "Hand", 0, 0},              // bones are not objects
      {7, "Twin", 0, 0},                             // no such kind: no walk
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.itemType << " " << c.name);
    instance->eventCount = 0;
    // Put at frame 1000 and evaluated at 0, the event is resolved without ever becoming active.
    MotionEvent &event = addEvent(instance, 1000, 0, 10, 1.0, c.before);
    event.itemType = c.itemType;
    event.resolved = 0;
    std::snprintf(event.itemName, sizeof event.itemName, "%s", c.name);
    evaluateAt(0);
    EXPECT_EQ(event.itemId, c.after);
    // Set even when nothing matched or the kind is unknown, so a failed lookup is not repeated.
    EXPECT_EQ(event.resolved, 1);
  }
}

TEST_F(Evaluation, NamesAreLookedUpOnceForEveryUnresolvedEvent) {
  ItemId rig = host.scene.add(ItemKind::Object, "Rig");
  host.scene.add(ItemKind::Object, "Prop");
  ItemId hand = host.scene.add(ItemKind::Bone, "Hand", 0, rig);
  host.scene.add(ItemKind::Bone, "Arm", 0, rig);
  ItemId key = host.scene.add(ItemKind::Light, "Key");
  // Covers frames 0 to 9, while the light event covers 50 to 59.
  MotionEvent &bone = addEvent(instance, 0, 0, 10, 1.0, 0);
  bone.itemType = ITEM_TYPE_BONE;
  bone.resolved = 0;
  std::snprintf(bone.itemName, sizeof bone.itemName, "Hand");
  MotionEvent &light = addEvent(instance, 50, 0, 10, 1.0, 0);
  light.itemType = ITEM_TYPE_LIGHT;
  light.resolved = 0;
  std::snprintf(light.itemName, sizeof light.itemName, "Key");

  // Frame 100 is past both events: resolution still covers each of them.
  evaluateAt(100);
  EXPECT_EQ(bone.itemId, hand);
  EXPECT_EQ(light.itemId, key);
  EXPECT_EQ(callsOf("name").size(), 3u);  // two bones, one light
  EXPECT_EQ(callsOf("getParam").size(), 0u);
  const std::vector<std::string> walk = [&] {
    std::vector<std::string> ops;
    for (const HostCall &call : calls()) ops.push_back(call.op);
    return ops;
  }();
  // The objects Target, Rig and Prop, the bones of each, then the lights.
  EXPECT_EQ(walk, (std::vector<std::string>{"first", "first", "next",  // Target, no bones
                                            "first", "name", "next", "name", "next",  // Rig
                                            "next", "first", "next",     // Prop, no bones, end
                                            "first", "name", "next"}));  // Key

  // After this the old name belongs to a different bone, so a second lookup would change the
  // stored id.
  host.scene.find(hand)->name = "Renamed";
  host.scene.add(ItemKind::Bone, "Hand", 0, rig);
  // Frame 100 has no active event and frame 5 is inside the bone event; neither may start a walk.
  for (double frame : {100.0, 5.0}) {
    evaluateAt(frame);
    EXPECT_EQ(callsOf("first").size() + callsOf("next").size() + callsOf("name").size(), 0u);
  }
  EXPECT_EQ(bone.itemId, hand);
}

// The chain climbs from bone to parent bone, from the topmost bone to the object owning it, then
// on through that object's parents. A 0 ends the list.
TEST_F(Evaluation, UsedItemsAreTheSourceAndItsParents) {
  ItemId stage = host.scene.add(ItemKind::Object, "Stage");
  ItemId rig = host.scene.add(ItemKind::Object, "Rig", stage);
  ItemId b1 = host.scene.add(ItemKind::Bone, "b1", 0, rig);
  ItemId b2 = host.scene.add(ItemKind::Bone, "b2", b1, rig);
  ItemId b3 = host.scene.add(ItemKind::Bone, "b3", b2, rig);
  assign(addEvent(instance, 0, 0, 10, 1.0, b3), 0, ASSIGN_X);
  // Before an evaluation has found a source the list is empty, so its first entry is already the
  // closing 0.
  EXPECT_EQ(host.handler().listUsedItems(instance)[0], 0u);
  evaluateAt(2);
  const ItemId *used = host.handler().listUsedItems(instance);
  EXPECT_EQ(std::vector<ItemId>(used, used + 6), (std::vector<ItemId>{b3, b2, b1, rig, stage, 0}));
}

}  // namespace
