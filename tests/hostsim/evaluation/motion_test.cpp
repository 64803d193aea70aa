// The stand-in host's motion: world transforms up the parent chain, the param
// answers built on them, and the world angles the host reads back from axes.
// The loaded module driving items is tested in motion_handlers_test.cpp beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "hostsim/scene/world_angles.h"
#include "hostsim/stand_in_host.h"

namespace {

using hostsim::Channel;
using hostsim::ItemKind;
using hostsim::Vec3;

constexpr double kPi = 3.141592653589793;
constexpr double kQuarter = kPi / 2;

void expectNear(const Vec3 &got, const Vec3 &expected, double tolerance = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "component " << i;
}

class SceneMotion : public ::testing::Test {
 protected:
  ItemId add(ItemKind kind, const std::string &name, ItemId parent = 0, ItemId object = 0) {
    return host.scene.add(kind, name, parent, object);
  }
  void set(ItemId id, Channel first, Vec3 values) {
    hostsim::Item *item = host.scene.find(id);
    for (int i = 0; i < 3; ++i) item->setConstant(static_cast<Channel>(first + i), values[i]);
  }
  Vec3 param(ItemId item, int32_t code, double frame) {
    Vec3 out;
    host.motion.param(item, code, frame / host.scene.framesPerSecond, out.data());
    return out;
  }

  hostsim::Host host;
};

TEST_F(SceneMotion, AxesFollowHeadingThenPitchThenBank) {
  struct Case {
    Vec3 hpb;
    Vec3 right, up, forward;
    // clang-format off
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{kQuarter, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   // +Z toward +X
      {{0, kQuarter, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // the nose goes down
      {{0, 0, kQuarter}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   // +X toward +Y
      {{kQuarter, kQuarter, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {{0, kQuarter, kQuarter}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
      {{kQuarter, 0, kQuarter}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  // clang-format on
  ItemId item = add(ItemKind::Camera, "Cam");
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hpb[0] << " " << c.hpb[1] << " " << c.hpb[2]);
    set(item, hostsim::CH_H, c.hpb);
    expectNear(param(item, PARAM_RIGHT, 0), c.right);
    expectNear(param(item, PARAM_UP, 0), c.up);
    expectNear(param(item, PARAM_FORWARD, 0), c.forward);
    EXPECT_EQ(param(item, PARAM_ROTATION, 0), c.hpb);
  }
}

TEST_F(SceneMotion, AChildOfAMovedTurnedScaledParent) {
  ItemId parent = add(ItemKind::Object, "Parent");
  set(parent, hostsim::CH_X, {10, 0, 0});
  set(parent, hostsim::CH_H, {kQuarter, 0, 0});
  set(parent, hostsim::CH_SX, {2, 3, 4});
  host.scene.find(parent)->pivot = {0, 1, 0};
  ItemId child = add(ItemKind::Light, "Child", parent);
  set(child, hostsim::CH_X, {1, 0, 0});
  set(child, hostsim::CH_H, {0, 0, kQuarter});

  // By hand: scale (1, 0, 0) - pivot = (1, -1, 0) to (2, -3, 0), turn a quarter
  // about Y to (0, -3, -2), move by (10, 0, 0).
  expectNear(param(child, PARAM_WORLD_POSITION, 0), {10, -3, -2});
  EXPECT_EQ(param(child, PARAM_POSITION, 0), (Vec3{1, 0, 0}));
  // The child's banked axes (0, 1, 0), (-1, 0, 0), (0, 0, 1), scaled by the
  // parent to (0, 3, 0), (-2, 0, 0), (0, 0, 4), then turned.
  expectNear(param(child, PARAM_RIGHT, 0), {0, 3, 0});
  expectNear(param(child, PARAM_UP, 0), {0, 0, 2});
  expectNear(param(child, PARAM_FORWARD, 0), {4, 0, 0});
  // The parent's own position is its parent-less world position, pivot or not.
  expectNear(param(parent, PARAM_WORLD_POSITION, 0), {10, 0, 0});
  EXPECT_EQ(param(child, 6, 0), (Vec3{0, 0, 0}));
}

TEST_F(SceneMotion, ABoneWithoutAParentHangsFromItsObject) {
  ItemId object = add(ItemKind::Object, "Rig");
  set(object, hostsim::CH_X, {0, 5, 0});
  ItemId bone = add(ItemKind::Bone, "Root", 0, object);
  set(bone, hostsim::CH_X, {1, 0, 0});
  expectNear(param(bone, PARAM_WORLD_POSITION, 0), {1, 5, 0});
}

TEST_F(SceneMotion, AParentLoopIsCutWhereTheWalkComesBack) {
  ItemId a = add(ItemKind::Object, "A");
  set(a, hostsim::CH_X, {1, 0, 0});
  ItemId b = add(ItemKind::Object, "B", a);
  set(b, hostsim::CH_X, {2, 0, 0});
  set(b, hostsim::CH_H, {kQuarter, 0, 0});
  host.scene.find(a)->parent = b;
  // From A: B's transform over A's; from B: A's over B's.
  expectNear(host.motion.world(a, 0).translation, {2, 0, -1});
  expectNear(host.motion.world(b, 0).translation, {3, 0, 0});
}

// The axes of the angles found give back the axes they were found from, and
// away from the poles the angles themselves.
TEST_F(SceneMotion, WorldAnglesAreReadBackFromTheAxes) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> turn(-kPi, kPi), tilt(-kQuarter, kQuarter);
  std::vector<Vec3> angles{{0, kQuarter, 0}, {kQuarter, -kQuarter, 0.3}, {2.0, kQuarter, -1.0}};
  for (int k = 0; k < 200; ++k) angles.push_back({turn(random), tilt(random), turn(random)});
  for (const Vec3 &hpb : angles) {
    SCOPED_TRACE(::testing::Message() << hpb[0] << " " << hpb[1] << " " << hpb[2]);
    hostsim::Transform axes = hostsim::Transform::rotation(hpb[0], hpb[1], hpb[2]);
    Vec3 found = hostsim::headingPitchBank(axes.column(0), axes.column(1), axes.column(2));
    hostsim::Transform again = hostsim::Transform::rotation(found[0], found[1], found[2]);
    for (int c = 0; c < 3; ++c) expectNear(again.column(c), axes.column(c), 1e-9);
    if (std::fabs(std::fabs(hpb[1]) - kQuarter) > 1e-3) expectNear(found, hpb, 1e-9);
  }
  // At a pole heading and bank turn about one axis: the turn is all bank.
  hostsim::Transform pole = hostsim::Transform::rotation(kQuarter, kQuarter, 0);
  expectNear(hostsim::headingPitchBank(pole.column(0), pole.column(1), pole.column(2)),
             {0, kQuarter, -kQuarter});
}

// A handler that adds items to the scene each time it runs (so the item list
// grows and moves while runs are in progress), then takes its source's world
// position plus one step along X.
struct GrowingHandler {
  hostsim::Host *host = nullptr;
  ItemId source = 0;
  int runs = 0;

  static void HOST_CALL evaluate(void *instance, const MotionAccess *access) {
    auto *self = static_cast<GrowingHandler *>(instance);
    ++self->runs;
    for (int k = 0; k < 300; ++k) self->host->scene.add(ItemKind::Object, "Extra");
    auto *info =
        static_cast<const ItemInfo *>(self->host->services.globalFunc()(GLOBAL_ITEM_INFO, 0));
    double at[3];
    info->param(self->source, PARAM_WORLD_POSITION, access->time, at);
    at[0] += 1;
    access->setParam(PARAM_POSITION, at);
  }
};

// C reads B, B reads A; each run adds items: the runs nested inside others
// find their items and entries again, and leave nothing in progress.
TEST_F(SceneMotion, HandlersThatAddItemsWhileOthersRunSeeTheirSourcesWhole) {
  HandlerTable table{};
  table.evaluate = GrowingHandler::evaluate;
  ItemId a = add(ItemKind::Object, "A");
  set(a, hostsim::CH_X, {1, 5, 0});
  ItemId b = add(ItemKind::Object, "B");
  ItemId c = add(ItemKind::Object, "C", a);
  GrowingHandler readsA{&host, a}, readsB{&host, b};
  host.scene.find(b)->handlers.push_back({"growing", &table, &readsA});
  host.scene.find(c)->handlers.push_back({"growing", &table, &readsB});
  // C's own position is B's world one plus one; its world one adds A's.
  expectNear(param(c, PARAM_POSITION, 3), {3, 5, 0});
  expectNear(param(c, PARAM_WORLD_POSITION, 3), {4, 10, 0});
  EXPECT_FALSE(host.motion.busy());
  EXPECT_GE(host.scene.items().size(), 3u + 4 * 300);
  EXPECT_EQ(host.scene.first(ItemKind::Object), a);
}

}  // namespace
