/*
 * Adds items to the scene and keeps the indexes that find and walk them. An item's position is its
 * index in items_, slots_ and boneWalkAt_ alike, so the three grow together in addWithId, through
 * which add also goes. Walks are chains of positions linked through the slots and ended by kNone:
 * one per kind, and for bones one per object. Nothing here removes or reorders items, which the
 * stored positions rely on.
 */
#include "hostsim/scene/scene.h"

#include <cstdio>
#include <stdexcept>
#include <type_traits>

namespace hostsim {

// A scene's vector of items, growing as a file is read, moves them; were a
// move able to throw, it would copy every key, for a moment holding them twice.
static_assert(std::is_nothrow_move_constructible_v<Envelope>);
static_assert(std::is_nothrow_move_constructible_v<Item>);

const char *kindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Object:
      return "object";
    case ItemKind::Light:
      return "light";
    case ItemKind::Camera:
      return "camera";
    case ItemKind::Bone:
      return "bone";
  }
  return "item";
}

Envelope Envelope::constant(double value) {
  Envelope envelope;
  Key key;
  key.value = value;
  envelope.keys.push_back(key);
  return envelope;
}

// An envelope without keys reads as 0, which would collapse the item's scale; position and angle
// channels can stay empty.
Item::Item() {
  for (int c = CH_SX; c <= CH_SZ; ++c) channels[c] = Envelope::constant(1.0);
}

ItemId makeItemId(ItemKind kind, uint32_t index, uint32_t objectIndex) {
  switch (kind) {
    case ItemKind::Object:
      return 0x10000000u | (index & 0x0fffffffu);
    case ItemKind::Light:
      return 0x20000000u | (index & 0x0fffffffu);
    case ItemKind::Camera:
      return 0x30000000u | (index & 0x0fffffffu);
    case ItemKind::Bone:
      // Bone index 2 of an object ending in 0005 gives 0x40020005. The index keeps 12 bits, so
      // 4096 yields the same id as 0, and add has to pass over the repeat.
      return 0x40000000u | ((index & 0x0fffu) << 16) | (objectIndex & 0xffffu);
  }
  return 0;
}

ItemId Scene::add(ItemKind kind, std::string name, ItemId parent, ItemId boneObject) {
  // A scene read from a file holds ids the file chose: pass over those taken.
  ItemId id;
  // The counters advance on taken ids too: if a file already holds 10000000, the first object
  // added tries it, then gets 10000001.
  do {
    if (kind == ItemKind::Bone) {
      uint32_t boneIndex = bonesPerObject_[boneObject]++;
      // Objects whose ids share their low 16 bits propose the same bone ids; the loop moves the
      // later bone on.
      id = makeItemId(kind, boneIndex, boneObject & 0xffffu);
    } else {
      id = makeItemId(kind, counts_[static_cast<int>(kind)]);
    }
    counts_[static_cast<int>(kind)]++;
  } while (positions_.find(id) != ItemTable::kNone);
  return addWithId(id, kind, std::move(name), parent, boneObject);
}

ItemId Scene::addWithId(ItemId id, ItemKind kind, std::string name, ItemId parent,
                        ItemId boneObject) {
  uint32_t position = static_cast<uint32_t>(items_.size());
  // Inserting before the vectors grow means a refused id throws with the scene unchanged.
  if (!positions_.insert(id, position)) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08x", id);
    throw std::invalid_argument(id == 0 ? std::string("an item needs an id other than 0")
                                        : std::string("a second item with id ") + hex);
  }
  Item item;
  item.id = id;
  item.kind = kind;
  item.name = std::move(name);
  item.parent = parent;
  item.boneObject = boneObject;
  items_.push_back(std::move(item));
  slots_.push_back({id, ItemTable::kNone});
  boneWalkAt_.push_back(boneWalkOf(id));  // bones added before their object
  if (kind == ItemKind::Bone) {
    addToBoneWalk(boneObject, position);
  } else {
    appendToWalk(kinds_[static_cast<int>(kind)], position);
  }
  return id;
}

// Walk order is the order of adding. The new slot's next is already kNone, so the chain stays
// ended once the old tail points to it.
void Scene::appendToWalk(Walk &walk, uint32_t position) {
  if (walk.first == ItemTable::kNone) {
    walk.first = position;
  } else {
    slots_[walk.last].next = position;
  }
  walk.last = position;
}

void Scene::addToBoneWalk(ItemId object, uint32_t position) {
  uint32_t walk = boneWalkOf(object);
  // Object 0 has walk 0 from construction, so only a nonzero id without a walk gets here, and the
  // insert below cannot be refused.
  if (walk == ItemTable::kNone) {
    walk = static_cast<uint32_t>(boneWalks_.size());
    boneWalks_.emplace_back();
    boneWalkOf_.insert(object, walk);
    uint32_t objectAt = positions_.find(object);
    if (objectAt != ItemTable::kNone) boneWalkAt_[objectAt] = walk;
  }
  appendToWalk(boneWalks_[walk], position);
}

uint32_t Scene::firstPosition(ItemKind kind, ItemId object, uint32_t objectHint) const {
  if (kind != ItemKind::Bone) return kinds_[static_cast<int>(kind)].first;
  uint32_t objectAt = positionOf(object, objectHint);
  // An object that is not an item has no position, so its walk is looked up by id; this also
  // covers object 0.
  uint32_t walk = objectAt != ItemTable::kNone ? boneWalkAt_[objectAt] : boneWalkOf(object);
  return walk == ItemTable::kNone ? ItemTable::kNone : boneWalks_[walk].first;
}

std::vector<ItemId> Scene::findByName(ItemKind kind, const std::string &name) const {
  std::vector<ItemId> found;
  auto visit = [&](uint32_t at) {
    for (; at != ItemTable::kNone; at = nextPosition(at)) {
      if (items_[at].name == name) found.push_back(slots_[at].id);
    }
  };
  if (kind == ItemKind::Bone) {
    // Bones come out grouped by object, in the objects' walk order, and only those whose object is
    // an Object item are reached. Passing the object's position as the hint spares an id lookup.
    for (uint32_t object = firstPosition(ItemKind::Object); object != ItemTable::kNone;
         object = nextPosition(object)) {
      visit(firstPosition(ItemKind::Bone, slots_[object].id, object));
    }
  } else {
    visit(firstPosition(kind));
  }
  return found;
}

// An unknown id gives 0 just as a root does, so a climb through parents stops at either.
ItemId parentOf(const Scene &scene, ItemId id) {
  const Item *item = scene.find(id);
  return item ? parentOf(*item) : 0;
}

ItemId parentOf(const Item &item) {
  if (item.parent != 0) return item.parent;
  return item.kind == ItemKind::Bone ? item.boneObject : 0;
}

}  // namespace hostsim
