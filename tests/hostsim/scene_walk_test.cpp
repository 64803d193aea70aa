// The stand-in host's scene model and the item services it serves.
#include <gtest/gtest.h>

#include "hostsim/link/host_services.h"
#include "hostsim/scene/scene.h"

namespace {

using hostsim::ItemKind;

// Builds a small scene with its kinds mixed together, then reads it back through the tables that
// globalFunc returns for a service name. The ids are checked first, since the walk and parent
// checks after them compare against those ids. The second test shows that a service can be taken
// away from a host that has already served it.
TEST(SceneWalk, ServesEachKindInOrderAndBonesPerObject) {
  hostsim::Scene scene;
  ItemId a = scene.add(ItemKind::Object, "A");
  ItemId light = scene.add(ItemKind::Light, "Key");
  ItemId b = scene.add(ItemKind::Object, "B", a);
  ItemId camera = scene.add(ItemKind::Camera, "Cam");
  ItemId b1 = scene.add(ItemKind::Bone, "b1", 0, b);
  ItemId b2 = scene.add(ItemKind::Bone, "b2", b1, b);
  ItemId a1 = scene.add(ItemKind::Bone, "a1", 0, a);

  EXPECT_EQ(a, 0x10000000u);
  EXPECT_EQ(b, 0x10000001u);
  EXPECT_EQ(light, 0x20000000u);
  EXPECT_EQ(camera, 0x30000000u);
  EXPECT_EQ(b1, 0x40000001u);
  // Bones are numbered per object: b2 is the second bone of object 1, hence 0x10000 for its place
  // and 1 for the object.
  EXPECT_EQ(b2, 0x40010001u);
  EXPECT_EQ(a1, 0x40000000u);

  hostsim::HostServices host(scene);
  auto *info = static_cast<ItemInfo *>(host.globalFunc()("LW Item Info", 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->first(HOST_OBJECT, 0), a);
  EXPECT_EQ(info->next(a), b);
  EXPECT_EQ(info->next(b), 0u);
  EXPECT_EQ(info->first(HOST_BONE, b), b1);
  EXPECT_EQ(info->next(b1), b2);
  EXPECT_EQ(info->next(b2), 0u);
  EXPECT_EQ(info->first(HOST_BONE, a), a1);
  // a1 was added after both bones of B, yet it starts A's own walk.
  EXPECT_EQ(info->first(HOST_CAMERA, 0), camera);
  EXPECT_EQ(info->first(HOST_LIGHT, 0), light);
  EXPECT_EQ(info->parent(b2), b1);
  EXPECT_EQ(info->parent(b1), b);
  EXPECT_EQ(info->parent(b), a);
  EXPECT_EQ(info->parent(a), 0u);
  EXPECT_STREQ(info->name(b2), "b2");
  EXPECT_EQ(info->name(0), nullptr);
  // An id of the object form that no item holds gets null, just as 0 does.
  EXPECT_EQ(info->name(0x10000099u), nullptr);
  double out[3] = {7, 7, 7};
  info->param(0, PARAM_POSITION, 0.0, out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
}

TEST(SceneWalk, WithheldServicesAnswerNull) {
  hostsim::Scene scene;
  scene.framesPerSecond = 24;
  hostsim::HostServices host(scene);
  auto *sceneInfo = static_cast<SceneInfo *>(host.globalFunc()("LW Scene Info", 0));
  ASSERT_NE(sceneInfo, nullptr);
  EXPECT_EQ(sceneInfo->framesPerSecond, 24.0);
  // Withholding acts on later requests by name; the other services still answer.
  host.withhold("LW Scene Info");
  EXPECT_EQ(host.globalFunc()("LW Scene Info", 0), nullptr);
  EXPECT_NE(host.globalFunc()("File Request", 0), nullptr);
  EXPECT_EQ(host.globalFunc()("No Such Service", 0), nullptr);
}

}  // namespace
