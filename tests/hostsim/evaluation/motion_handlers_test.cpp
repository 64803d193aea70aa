// The stand-in host's motion with the loaded module driving items: handlers
// in slot order, sources answered with their final motion, cycles cut, each
// item worked out once per evaluation, and chains of any depth. The instances'
// events are set in their records directly, so that a chain of thousands of
// items needs no name lookups.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/record/host_fixture.h"

namespace {

using hostsim::Channel;
using hostsim::ItemKind;
using hostsim::Vec3;

void expectNear(const Vec3 &got, const Vec3 &expected, double tolerance = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "component " << i;
}

class DrivenMotion : public testing_support::HostTest {
 protected:
  ItemId add(ItemKind kind, const std::string &name, ItemId parent = 0, ItemId object = 0) {
    return host.scene.add(kind, name, parent, object);
  }
  void set(ItemId id, Channel first, Vec3 values) {
    hostsim::Item *item = host.scene.find(id);
    for (int i = 0; i < 3; ++i) item->setConstant(static_cast<Channel>(first + i), values[i]);
  }
  // A channel keyed linearly from `from` at frame 0 to `to` at frame 60.
  void ramp(ItemId id, Channel channel, double from, double to) {
    hostsim::Envelope envelope;
    envelope.keys.resize(2);
    envelope.keys[0].value = from;
    envelope.keys[1].time_s = timeOf(60);
    envelope.keys[1].value = to;
    host.scene.find(id)->channels[channel] = envelope;
  }
};

TEST_F(DrivenMotion, ATargetFollowsABoneThreeLevelsDeepFrameByFrame) {
  ItemId rig = add(ItemKind::Object, "Rig");
  ramp(rig, hostsim::CH_X, 0, 6);
  ramp(rig, hostsim::CH_H, 0, 1.0);
  ItemId upper = add(ItemKind::Bone, "Upper", 0, rig);
  set(upper, hostsim::CH_X, {0, 1, 0});
  ramp(upper, hostsim::CH_P, 0, 0.6);
  ItemId lower = add(ItemKind::Bone, "Lower", upper, rig);
  set(lower, hostsim::CH_X, {0, 0, 2});
  ramp(lower, hostsim::CH_B, -0.4, 0.8);
  ItemId hand = add(ItemKind::Bone, "Hand", lower, rig);
  set(hand, hostsim::CH_X, {0, 0, 1.5});
  ramp(hand, hostsim::CH_H, 0.3, -0.5);

  ItemId target = add(ItemKind::Object, "Follower");
  MotionInstance *instance = attach(target);
  MotionEvent &event = addEvent(instance, 0, 0, 60, 1.0, 0);
  event.itemType = ITEM_TYPE_BONE;
  event.resolved = 0;
  std::snprintf(event.itemName, sizeof event.itemName, "Hand");
  for (int n = 0; n < 6; ++n) assign(event, n, (n + 1) | ASSIGN_WORLD);

  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    hostsim::LocalMotion follower = motionAt(target, frame);
    EXPECT_EQ(follower.position, param(hand, PARAM_WORLD_POSITION, frame));
    // Its axes are the bone's: the same orientation, whatever angles express it.
    expectNear(param(target, PARAM_RIGHT, frame), param(hand, PARAM_RIGHT, frame));
    expectNear(param(target, PARAM_UP, frame), param(hand, PARAM_UP, frame));
    expectNear(param(target, PARAM_FORWARD, frame), param(hand, PARAM_FORWARD, frame));
  }
  EXPECT_EQ(event.itemId, hand);
}

TEST_F(DrivenMotion, HandlersRunInSlotOrderAndSourcesAnswerTheirFinalMotion) {
  ItemId leader = add(ItemKind::Object, "Leader");
  set(leader, hostsim::CH_X, {7, 8, 9});
  ItemId relay = add(ItemKind::Object, "Relay");
  set(relay, hostsim::CH_X, {1, 2, 3});
  ItemId other = add(ItemKind::Object, "Other");
  set(other, hostsim::CH_X, {4, 5, 6});
  // The relay's own handler gives it the leader's X.
  assign(addEvent(attach(relay), 0, 0, 100, 1.0, leader), 0, ASSIGN_X);

  ItemId target = add(ItemKind::Object, "Target");
  set(target, hostsim::CH_X, {-1, -2, -3});
  // Slot 1 takes X from the relay; slot 2 takes Y from another item and sees slot 1's X.
  assign(addEvent(attach(target), 0, 0, 100, 1.0, relay), 0, ASSIGN_X);
  assign(addEvent(attach(target), 0, 0, 100, 1.0, other), 1, ASSIGN_Y);

  EXPECT_EQ(motionAt(relay, 3).position, (Vec3{7, 2, 3}));
  EXPECT_EQ(motionAt(target, 3).position, (Vec3{7, 5, -3}));
  EXPECT_EQ(param(target, PARAM_POSITION, 3), (Vec3{7, 5, -3}));
  EXPECT_EQ(param(target, PARAM_WORLD_POSITION, 3), (Vec3{7, 5, -3}));
}

TEST_F(DrivenMotion, ACycleIsCutAtTheItemBeingEvaluated) {
  ItemId a = add(ItemKind::Object, "A");
  set(a, hostsim::CH_X, {1, 0, 0});
  ItemId b = add(ItemKind::Object, "B");
  set(b, hostsim::CH_X, {2, 0, 0});
  // Each one's X follows the other's, at half speed so no two visits share a time.
  assign(addEvent(attach(a), 0, 0, 1000, 0.5, b), 0, ASSIGN_X);
  assign(addEvent(attach(b), 0, 0, 1000, 0.5, a), 0, ASSIGN_X);
  // A asks B, B asks A, and A, already being evaluated, answers from its keys.
  EXPECT_EQ(motionAt(a, 10).position[0], 1.0);
  EXPECT_EQ(motionAt(b, 10).position[0], 2.0);
  EXPECT_FALSE(host.motion.busy());
}

// How many times the item's handlers ran since the log was cleared: each run
// ends with two setParam calls.
size_t runsOf(const std::vector<hostsim::HostCall> &calls, ItemId item) {
  size_t writes = 0;
  for (const hostsim::HostCall &call : calls) writes += call.op == "setParam" && call.item == item;
  return writes / 2;
}

TEST_F(DrivenMotion, EachItemIsWorkedOutOncePerEvaluationWhoeverAsks) {
  ItemId lead = add(ItemKind::Object, "Lead");
  ramp(lead, hostsim::CH_X, 0, 60);
  // Eight followers, each taking the one before's X at half its time, so that
  // every link asks at a time of its own.
  std::vector<ItemId> chain;
  ItemId source = lead;
  for (int k = 0; k < 8; ++k) {
    ItemId follower = add(ItemKind::Object, "F" + std::to_string(k + 1));
    assign(addEvent(attach(follower), 0, 0, 1000, 0.5, source), 0, ASSIGN_X | ASSIGN_WORLD);
    chain.push_back(follower);
    source = follower;
  }
  // Two more read the last follower, in one evaluation.
  ItemId left = add(ItemKind::Object, "Left");
  ItemId right = add(ItemKind::Object, "Right");
  assign(addEvent(attach(left), 0, 0, 1000, 1.0, chain.back()), 1, ASSIGN_X);
  assign(addEvent(attach(right), 0, 0, 1000, 1.0, chain.back()), 2, ASSIGN_X);

  host.services.clearCalls();
  EXPECT_EQ(motionAt(chain.back(), 512).position[0], 2.0);  // the lead at frame 512 / 2^8
  for (ItemId follower : chain) EXPECT_EQ(runsOf(calls(), follower), 1u);

  host.services.clearCalls();
  {
    hostsim::Motion::Evaluation evaluation(host.motion);
    EXPECT_EQ(motionAt(left, 512).position[1], 2.0);
    EXPECT_EQ(motionAt(right, 512).position[2], 2.0);
  }
  for (ItemId item : chain) EXPECT_EQ(runsOf(calls(), item), 1u);
  EXPECT_EQ(runsOf(calls(), left), 1u);
  EXPECT_EQ(runsOf(calls(), right), 1u);
  // Without one evaluation around them, each call works out what it needs afresh.
  host.services.clearCalls();
  motionAt(left, 512);
  motionAt(right, 512);
  EXPECT_EQ(runsOf(calls(), chain.front()), 2u);
}

// Motion of every item at frames 0 to 20: each item asked on its own, then the
// whole scene in one evaluation per frame.
std::vector<hostsim::LocalMotion> motionOfEveryItem(hostsim::Host &host) {
  std::vector<hostsim::LocalMotion> motion;
  for (int frame = 0; frame <= 20; ++frame) {
    double time_s = frame / host.scene.framesPerSecond;
    for (const hostsim::Item &item : host.scene.items()) {
      motion.push_back(host.motion.finalMotion(item.id, time_s));
    }
    hostsim::Motion::Evaluation evaluation(host.motion);
    for (const hostsim::Item &item : host.scene.items()) {
      motion.push_back(host.motion.finalMotion(item.id, time_s));
    }
  }
  return motion;
}

TEST_F(DrivenMotion, ShallowNativeStacksAnswerAsDeepOnesDo) {
  // Cycles of three and of one, play rates that ask for ever new times, a chain
  // whose items hang from driven parents, and a bone of a driven object.
  ItemId a = add(ItemKind::Object, "A");
  ramp(a, hostsim::CH_X, 1, 4);
  ItemId b = add(ItemKind::Object, "B");
  ramp(b, hostsim::CH_H, 0, 1);
  ItemId c = add(ItemKind::Object, "C", b);
  ramp(c, hostsim::CH_Y, 3, 0);
  assign(addEvent(attach(a), 0, 0, 1000, 0.5, b), 3, ASSIGN_H);
  assign(addEvent(attach(b), 0, 0, 1000, 1.0, c), 0, ASSIGN_Y | ASSIGN_WORLD);
  MotionInstance *cycle = attach(c);
  assign(addEvent(cycle, 2, 0, 1000, -0.5, a), 1, ASSIGN_X | ASSIGN_WORLD);
  assign(addEvent(cycle, 5, 10, 50, 2.0, c), 2, ASSIGN_Y);
  ItemId previous = a;
  for (int k = 0; k < 6; ++k) {
    ItemId link = add(ItemKind::Object, "L" + std::to_string(k), k % 2 ? previous : 0);
    set(link, hostsim::CH_X, {0.5 * k, 1, 0});
    MotionEvent &event = addEvent(attach(link), k % 3, 0, 100, k % 2 ? 2.0 : 0.75, previous);
    for (int n = 0; n < 6; ++n) assign(event, n, ((n + k) % 6 + 1) | (k % 2 ? ASSIGN_WORLD : 0));
    previous = link;
  }
  ItemId rig = add(ItemKind::Object, "Rig");
  assign(addEvent(attach(rig), 0, 0, 100, 1.0, previous), 4, ASSIGN_H | ASSIGN_WORLD);
  ItemId bone = add(ItemKind::Bone, "Bone", 0, rig);
  set(bone, hostsim::CH_X, {0, 1, 0});
  ItemId end = add(ItemKind::Object, "End");
  assign(addEvent(attach(end), 0, 0, 100, 1.0, bone), 0, ASSIGN_Z | ASSIGN_WORLD);

  std::vector<hostsim::LocalMotion> deep = motionOfEveryItem(host);
  for (size_t depth : {1, 2, 3}) {
    SCOPED_TRACE(depth);
    host.motion.setNativeDepth(depth);
    std::vector<hostsim::LocalMotion> shallow = motionOfEveryItem(host);
    ASSERT_EQ(shallow.size(), deep.size());
    for (size_t i = 0; i < deep.size(); ++i) {
      ASSERT_EQ(shallow[i].position, deep[i].position) << "answer " << i;
      ASSERT_EQ(shallow[i].rotation, deep[i].rotation) << "answer " << i;
    }
    EXPECT_FALSE(host.motion.busy());
  }
}

TEST_F(DrivenMotion, ChainsOfAnyDepthNeedNoDeepStack) {
  // 100,000 items each hanging from the one before, each 1 along X from its
  // parent; the root is keyed X = frame. (Items are all added before any is
  // looked up: a lookup after an addition indexes the scene again.)
  const int kDepth = 100'000;
  ItemId root = add(ItemKind::Object, "Root");
  ItemId tip = root;
  for (int k = 1; k < kDepth; ++k) {
    tip = add(ItemKind::Object, "P", tip);
    host.scene.items().back().setConstant(hostsim::CH_X, 1);
  }
  // 10,000 followers, each taking the X of the one before one frame late, the
  // first the tip's world X.
  const int kFollowers = 10'000;
  std::vector<ItemId> followers;
  for (int k = 0; k < kFollowers; ++k) followers.push_back(add(ItemKind::Object, "F"));
  ramp(root, hostsim::CH_X, 0, 60);
  ItemId source = tip;
  for (ItemId follower : followers) {
    assign(addEvent(attach(follower), 1, 0, 1'000'000, 1.0, source), 0,
           source == tip ? ASSIGN_X | ASSIGN_WORLD : ASSIGN_X);
    source = follower;
  }
  host.services.logCalls = false;

  EXPECT_EQ(param(tip, PARAM_WORLD_POSITION, 30)[0], 30.0 + (kDepth - 1));
  // Each link takes a frame off a time in seconds, which rounds.
  EXPECT_NEAR(motionAt(followers.back(), kFollowers + 30).position[0], 30.0 + (kDepth - 1), 1e-6);
  EXPECT_FALSE(host.motion.busy());
}

TEST_F(DrivenMotion, TheTargetsAccessLogsWhatItAnswersAndTakes) {
  ItemId source = add(ItemKind::Object, "Source");
  set(source, hostsim::CH_X, {4, 5, 6});
  ItemId target = add(ItemKind::Object, "Target");
  set(target, hostsim::CH_H, {0.1, 0.2, 0.3});
  assign(addEvent(attach(target), 0, 0, 100, 1.0, source), 2, ASSIGN_Z);
  host.services.clearCalls();
  motionAt(target, 1);
  ASSERT_EQ(host.services.countCalls("getParam"), 2u);
  ASSERT_EQ(host.services.countCalls("setParam"), 2u);
  const hostsim::HostCall &rotationRead = calls()[1];
  EXPECT_EQ(rotationRead.op, "getParam");
  EXPECT_EQ(rotationRead.item, target);
  EXPECT_EQ(rotationRead.value, (Vec3{0.1, 0.2, 0.3}));
  const hostsim::HostCall &positionWrite = calls()[calls().size() - 2];
  EXPECT_EQ(positionWrite.op, "setParam");
  EXPECT_EQ(positionWrite.code, PARAM_POSITION);
  EXPECT_EQ(positionWrite.value, (Vec3{0, 0, 6}));
}

}  // namespace
