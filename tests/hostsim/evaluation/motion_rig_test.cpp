// A real rig in the stand-in host's motion: children stay attached to their
// parents through pivots and forward-referenced parents.
#include <gtest/gtest.h>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/link/host_services.h"
#include "tests/support/loaded_module.h"

namespace {

hostsim::Scene quickDraw() {
  // Each call reads the file afresh and returns its own scene, so a test can edit one copy and
  // measure it against another.
  hostsim::SceneRead read =
      hostsim::readSceneFile(testing_support::testScene("QuickDraw v.2.2.lws"));
  // A member of a local is not moved on return by itself; without the move the scene would be
  // copied.
  return std::move(read.scene);
}

void expectNear(const hostsim::Vec3 &a, const hostsim::Vec3 &b, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << what << " [" << i << "]";
}

TEST(QuickDrawMotion, EachChildsPivotLandsWhereItsParentPutsIt) {
  hostsim::Scene scene = quickDraw();
  hostsim::HostServices services(scene);
  hostsim::Motion motion(scene, services);
  int children = 0;
  for (const hostsim::Item &item : scene.items()) {
    if (item.parent == 0) continue;
    ++children;
    for (int frame : {0, 10, 20, 30}) {
      double t = frame / scene.framesPerSecond;
      hostsim::LocalMotion local = motion.finalMotion(item.id, t);
      // An item's position says, in its parent's space, where its pivot goes. The parent's world
      // transform of that position is therefore where the pivot must land.
      hostsim::Vec3 fromParent = motion.world(item.parent, t).apply(local.position);
      std::string what = item.name + " at frame " + std::to_string(frame);
      expectNear(motion.world(item.id, t).apply(item.pivot), fromParent, what);
      double world[3];
      motion.param(item.id, PARAM_WORLD_POSITION, t, world);
      expectNear({world[0], world[1], world[2]}, fromParent, what);
    }
  }
  // Without this floor the test would pass on a scene whose parents were all lost, as the loop
  // would skip each item.
  EXPECT_GE(children, 10);
}

TEST(QuickDrawMotion, MovingTheMasterHandleMovesTheWholeRig) {
  hostsim::Scene still = quickDraw();
  hostsim::Scene moved = quickDraw();
  hostsim::Item *master = nullptr;
  for (hostsim::Item &item : moved.items()) {
    if (item.name == "Quick Draw == HANDLE == MASTER") master = &item;
  }
  ASSERT_NE(master, nullptr);
  // The handle has no parent, so its X is world X, and every key gets the same 5 to shift the
  // motion at all times.
  for (hostsim::Key &key : master->channels[hostsim::CH_X].keys) key.value += 5.0;
  hostsim::HostServices stillServices(still), movedServices(moved);
  hostsim::Motion stillMotion(still, stillServices), movedMotion(moved, movedServices);
  for (const hostsim::Item &item : still.items()) {
    for (int frame : {0, 15, 30}) {
      double t = frame / still.framesPerSecond;
      hostsim::Vec3 a = stillMotion.world(item.id, t).apply(item.pivot);
      hostsim::Vec3 b = movedMotion.world(item.id, t).apply(item.pivot);
      bool underMaster = false;
      // The walk starts at the item itself, so the handle counts as part of its own rig, and it
      // ends at parent 0.
      for (ItemId at = item.id; at != 0; at = still.find(at)->parent) {
        if (still.find(at)->name == "Quick Draw == HANDLE == MASTER") underMaster = true;
      }
      // Items outside the rig must not move at all.
      hostsim::Vec3 shift{underMaster ? 5.0 : 0.0, 0, 0};
      expectNear({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, shift, item.name);
    }
  }
}

}  // namespace
