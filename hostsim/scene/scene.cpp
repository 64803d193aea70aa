#include "hostsim/scene/scene.h"

namespace hostsim {

const char *kindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Object: return "object";
    case ItemKind::Light: return "light";
    case ItemKind::Camera: return "camera";
    case ItemKind::Bone: return "bone";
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

Item::Item() {
  for (int c = CH_SX; c <= CH_SZ; ++c) channels[c] = Envelope::constant(1.0);
}

ItemId makeItemId(ItemKind kind, uint32_t index, uint32_t objectIndex) {
  switch (kind) {
    case ItemKind::Object: return 0x10000000u | (index & 0x0fffffffu);
    case ItemKind::Light: return 0x20000000u | (index & 0x0fffffffu);
    case ItemKind::Camera: return 0x30000000u | (index & 0x0fffffffu);
    case ItemKind::Bone: return 0x40000000u | ((index & 0x0fffu) << 16) | (objectIndex & 0xffffu);
  }
  return 0;
}

ItemId Scene::add(ItemKind kind, std::string name, ItemId parent, ItemId boneObject) {
  ItemId id;
  if (kind == ItemKind::Bone) {
    uint32_t boneIndex = bonesPerObject_[boneObject]++;
    id = makeItemId(kind, boneIndex, boneObject & 0xffffu);
  } else {
    id = makeItemId(kind, counts_[static_cast<int>(kind)]);
  }
  counts_[static_cast<int>(kind)]++;
  return addWithId(id, kind, std::move(name), parent, boneObject);
}

ItemId Scene::addWithId(ItemId id, ItemKind kind, std::string name, ItemId parent,
                        ItemId boneObject) {
  Item item;
  item.id = id;
  item.kind = kind;
  item.name = std::move(name);
  item.parent = parent;
  item.boneObject = boneObject;
  items_.push_back(std::move(item));
  dirty_ = true;
  return id;
}

void Scene::reindex() const {
  if (!dirty_) return;
  index_.clear();
  next_.clear();
  firstBone_.clear();
  first_.fill(0);
  std::array<ItemId, 4> last{};
  std::unordered_map<ItemId, ItemId> lastBone;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item &item = items_[i];
    index_.emplace(item.id, i);
    if (item.kind == ItemKind::Bone) {
      auto found = lastBone.find(item.boneObject);
      if (found == lastBone.end()) {
        firstBone_[item.boneObject] = item.id;
      } else {
        next_[found->second] = item.id;
      }
      lastBone[item.boneObject] = item.id;
    } else {
      int k = static_cast<int>(item.kind);
      if (last[k] == 0) {
        first_[k] = item.id;
      } else {
        next_[last[k]] = item.id;
      }
      last[k] = item.id;
    }
  }
  dirty_ = false;
}

Item *Scene::find(ItemId id) {
  reindex();
  auto found = index_.find(id);
  return found == index_.end() ? nullptr : &items_[found->second];
}

const Item *Scene::find(ItemId id) const {
  reindex();
  auto found = index_.find(id);
  return found == index_.end() ? nullptr : &items_[found->second];
}

ItemId Scene::first(ItemKind kind, ItemId object) const {
  reindex();
  if (kind == ItemKind::Bone) {
    auto found = firstBone_.find(object);
    return found == firstBone_.end() ? 0 : found->second;
  }
  return first_[static_cast<int>(kind)];
}

ItemId Scene::next(ItemId id) const {
  reindex();
  auto found = next_.find(id);
  return found == next_.end() ? 0 : found->second;
}

std::vector<ItemId> Scene::findByName(ItemKind kind, const std::string &name) const {
  std::vector<ItemId> found;
  auto visit = [&](ItemId id) {
    for (; id != 0; id = next(id)) {
      if (find(id)->name == name) found.push_back(id);
    }
  };
  if (kind == ItemKind::Bone) {
    for (ItemId object = first(ItemKind::Object); object != 0; object = next(object)) {
      visit(first(ItemKind::Bone, object));
    }
  } else {
    visit(first(kind));
  }
  return found;
}

ItemId parentOf(const Scene &scene, ItemId id) {
  const Item *item = scene.find(id);
  return item ? parentOf(*item) : 0;
}

ItemId parentOf(const Item &item) {
  if (item.parent != 0) return item.parent;
  return item.kind == ItemKind::Bone ? item.boneObject : 0;
}

}  // namespace hostsim
