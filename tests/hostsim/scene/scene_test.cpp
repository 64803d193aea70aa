// The stand-in host's scene model and the item services it serves.
#include "hostsim/scene/scene.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "hostsim/files/stored_block.h"
#include "hostsim/link/host_services.h"

namespace {

using hostsim::ItemKind;

// Scenes are built in memory and then questioned two ways: directly through Scene, and through the
// function tables that HostServices hands out by service name. Walks start with first and go on
// with next until the id is 0. The later tests check one route against the other, or an index
// against a plain lookup, over pseudo-random scenes and questions with fixed seeds, so a failure
// repeats on the next run.
TEST(SceneWalk, ServesEachKindInOrderAndBonesPerObject) {
  hostsim::Scene scene;
  ItemId a = scene.add(ItemKind::Object, "A");
  ItemId light = scene.add(ItemKind::Light, "Key");
  ItemId b = scene.add(ItemKind::Object, "B", a);
  ItemId camera = scene.add(ItemKind::Camera, "Cam");
  ItemId b1 = scene.add(ItemKind::Bone, "b1", 0, b);
  ItemId b2 = scene.add(ItemKind::Bone, "b2", b1, b);
  ItemId a1 = scene.add(ItemKind::Bone, "a1", 0, a);

  // The top hex digit tells the kind, and each kind counts by itself: the light added between A
  // and B does not use up an object number. A bone's low 16 bits repeat its object's number and
  // the bits above count the bones within that object, so b2, the second bone of object 1, is
  // 0x40000000 + 0x10000 + 1 = 0x40010001.
  EXPECT_EQ(a, 0x10000000u);
  EXPECT_EQ(b, 0x10000001u);
  EXPECT_EQ(light, 0x20000000u);
  EXPECT_EQ(camera, 0x30000000u);
  EXPECT_EQ(b1, 0x40000001u);
  EXPECT_EQ(b2, 0x40010001u);
  EXPECT_EQ(a1, 0x40000000u);

  hostsim::HostServices host(scene);
  auto *info = static_cast<ItemInfo *>(host.globalFunc()("LW Item Info", 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->first(HOST_OBJECT, 0), a);
  EXPECT_EQ(info->next(a), b);
  // B is followed by a camera and bones in order of adding, yet the walk ends here, because next
  // stays within the kind.
  EXPECT_EQ(info->next(b), 0u);
  EXPECT_EQ(info->first(HOST_BONE, b), b1);
  EXPECT_EQ(info->next(b1), b2);
  EXPECT_EQ(info->next(b2), 0u);
  EXPECT_EQ(info->first(HOST_BONE, a), a1);
  EXPECT_EQ(info->first(HOST_CAMERA, 0), camera);
  EXPECT_EQ(info->first(HOST_LIGHT, 0), light);
  EXPECT_EQ(info->parent(b2), b1);
  // b1 was added with parent 0, so its parent is the object that holds it; b2 has a parent bone,
  // and that comes first.
  EXPECT_EQ(info->parent(b1), b);
  EXPECT_EQ(info->parent(b), a);
  EXPECT_EQ(info->parent(a), 0u);
  EXPECT_STREQ(info->name(b2), "b2");
  EXPECT_EQ(info->name(0), nullptr);
  EXPECT_EQ(info->name(0x10000099u), nullptr);
  // Filled with 7 beforehand, so the zeros below show that param writes a result even for id 0.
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
  host.withhold("LW Scene Info");
  EXPECT_EQ(host.globalFunc()("LW Scene Info", 0), nullptr);
  EXPECT_NE(host.globalFunc()("File Request", 0), nullptr);
  EXPECT_EQ(host.globalFunc()("No Such Service", 0), nullptr);
}

// Bones added before their object, bones of no object, items of every kind
// added between them: each walk keeps the order of adding.
TEST(SceneWalk, WalksKeepTheOrderOfAddingWhateverComesBetween) {
  hostsim::Scene scene;
  // The object 0x10000005 does not exist yet. A bone may name its object ahead of time, and the
  // walk of that object must still find it once the object is added.
  ItemId early = scene.addWithId(0x40000005u, ItemKind::Bone, "early", 0, 0x10000005u);
  ItemId loose = scene.add(ItemKind::Bone, "loose");
  ItemId a = scene.add(ItemKind::Object, "A");
  ItemId a1 = scene.add(ItemKind::Bone, "a1", 0, a);
  ItemId owner = scene.addWithId(0x10000005u, ItemKind::Object, "Owner");
  ItemId light = scene.add(ItemKind::Light, "Key");
  ItemId a2 = scene.add(ItemKind::Bone, "a2", a1, a);
  ItemId late = scene.addWithId(0x40010005u, ItemKind::Bone, "late", early, owner);
  ItemId loose2 = scene.add(ItemKind::Bone, "loose 2");

  struct Case {
    ItemKind kind;
    ItemId object;
    std::vector<ItemId> walk;
  };
  // Object 0 asks for the bones that belong to no object, while a light's id or an unknown id
  // gives an empty walk and not the loose bones.
  const Case cases[] = {
      {ItemKind::Object, 0, {a, owner}},
      {ItemKind::Light, 0, {light}},
      {ItemKind::Camera, 0, {}},
      {ItemKind::Bone, a, {a1, a2}},
      {ItemKind::Bone, owner, {early, late}},
      {ItemKind::Bone, 0, {loose, loose2}},
      {ItemKind::Bone, light, {}},
      {ItemKind::Bone, 0x10000099u, {}},
  };
  for (const Case &c : cases) {
    std::vector<ItemId> walked;
    // next gets only an id, so the kind and object of the walk have to come from the item itself.
    for (ItemId id = scene.first(c.kind, c.object); id != 0; id = scene.next(id)) {
      walked.push_back(id);
    }
    EXPECT_EQ(walked, c.walk) << hostsim::kindName(c.kind) << " of " << std::hex << c.object;
  }
  EXPECT_EQ(scene.findByName(ItemKind::Bone, "late"), std::vector<ItemId>{late});
  EXPECT_EQ(scene.next(0x10000099u), 0u);
}

TEST(SceneWalk, EveryItemHasAnIdOfItsOwn) {
  hostsim::Scene scene;
  // This is the id add gives the first object of an empty scene, so the add below collides with it
  // unless it looks at the ids already taken.
  ItemId first = scene.addWithId(0x10000000u, ItemKind::Object, "From a file");
  EXPECT_THROW(scene.addWithId(first, ItemKind::Object, "Again"), std::invalid_argument);
  EXPECT_THROW(scene.addWithId(0, ItemKind::Object, "None"), std::invalid_argument);
  // An item added after a file's items takes an id none of them has.
  ItemId added = scene.add(ItemKind::Object, "Added");
  EXPECT_NE(added, first);
  EXPECT_EQ(scene.find(first)->name, "From a file");
  EXPECT_EQ(scene.find(added)->name, "Added");
  // Two items, not four: the refused calls left nothing behind.
  EXPECT_EQ(scene.items().size(), 2u);
}

// The item services answer a module that walks, asks names and parents, and
// jumps between walks in any order, as the scene itself answers each question.
TEST(SceneWalk, ItemInfoAnswersEveryOrderOfQuestionsAsTheScene) {
  hostsim::Scene scene;
  std::vector<ItemId> ids;
  // Object o gets o bones, so the walks run from empty to four long. That makes 5 objects, 10
  // bones and 5 lights or cameras, and the two ids added after the loop belong to no item.
  for (int o = 0; o < 5; ++o) {
    ItemId object = scene.add(ItemKind::Object, "Object " + std::to_string(o));
    ids.push_back(object);
    for (int b = 0; b < o; ++b) {
      ids.push_back(scene.add(ItemKind::Bone, "Bone " + std::to_string(b), 0, object));
    }
    ids.push_back(scene.add(o % 2 ? ItemKind::Light : ItemKind::Camera, "L/C"));
  }
  ids.push_back(0);
  ids.push_back(0x10000099u);
  hostsim::HostServices host(scene);
  host.logCalls = false;
  auto *info = static_cast<ItemInfo *>(host.globalFunc()(GLOBAL_ITEM_INFO, 0));
  std::mt19937 random(15);
  ItemId at = 0;
  for (int step = 0; step < 20'000; ++step) {
    // Three times in four the question follows on from the last answer, so walks make progress;
    // otherwise it jumps to a random id and breaks the walk off midway.
    ItemId asked = random() % 4 == 0 ? ids[random() % ids.size()] : at;
    switch (random() % 4) {
      case 0: {
        int32_t kind = static_cast<int32_t>(random() % 4);
        // The same number goes to the service as an int and to the scene as an ItemKind, so the
        // two numberings must agree.
        at = info->first(kind, asked);
        ASSERT_EQ(at, scene.first(static_cast<ItemKind>(kind), asked));
        break;
      }
      case 1:
        at = info->next(asked);
        ASSERT_EQ(at, scene.next(asked));
        break;
      case 2: {
        const hostsim::Item *item = scene.find(asked);
        const char *name = info->name(asked);
        // On const char pointers ASSERT_EQ compares addresses, not text: the service must hand out
        // the scene's own string, and an equal copy would fail.
        ASSERT_EQ(name, item ? item->name.c_str() : nullptr);
        break;
      }
      default:
        ASSERT_EQ(info->parent(asked), hostsim::parentOf(scene, asked));
        break;
    }
    // Without a new start, an ended walk would keep asking about id 0 for most of the remaining
    // steps.
    if (at == 0) at = ids[random() % ids.size()];
  }
}

}  // namespace

// A report resolves every event through one index of the scene's names: it
// must take the item resolveSource takes (the last of the name in walk order),
// with names shared across kinds and objects, and bones of no object.
TEST(SceneWalk, TheSourceIndexResolvesAsEachEventAlone) {
  std::mt19937 random(7);
  // Five names over 300 items force many duplicates; the empty name and the pair differing only by
  // case check that both are matched exactly as resolveSource matches them.
  const char *const names[] = {"Arm", "Bone", "Lower", "", "arm"};
  auto name = [&] { return names[random() % 5]; };
  hostsim::Scene scene;
  // The leading 0 lets a bone be drawn with no object, and keeps the list from being empty when a
  // bone comes before the first object.
  std::vector<ItemId> objects{0};
  for (int i = 0; i < 300; ++i) {
    const int pick = static_cast<int>(random() % 4);
    if (pick == 0) {
      objects.push_back(scene.add(ItemKind::Object, name()));
    } else if (pick == 3) {
      scene.add(ItemKind::Bone, name(), 0, objects[random() % objects.size()]);
    } else {
      scene.add(pick == 1 ? ItemKind::Light : ItemKind::Camera, name());
    }
  }
  // Built after the last add, so the index and resolveSource see the same items.
  const hostsim::SourceIndex index(scene);
  // Runs one step past 0 to 3 at both ends, so types that match no kind must also resolve alike,
  // as must "None", a name no item holds.
  for (int itemType = -1; itemType <= 4; ++itemType) {
    for (const char *sourceName : {"Arm", "Bone", "Lower", "", "arm", "None"}) {
      hostsim::StoredEvent event;
      event.itemType = itemType;
      event.sourceName = sourceName;
      EXPECT_EQ(index.resolve(event), hostsim::resolveSource(scene, event))
          << "type " << itemType << ", name \"" << sourceName << "\"";
    }
  }
}
