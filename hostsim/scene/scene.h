// The stand-in host's scene: items of the four kinds, their names, parents,
// keyed motion channels and pivots, and the host's walk order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "hostsim/scene/envelope.h"
#include "hostsim/scene/item_table.h"

namespace hostsim {

enum class ItemKind : int32_t {
  Object = HOST_OBJECT,
  Light = HOST_LIGHT,
  Camera = HOST_CAMERA,
  Bone = HOST_BONE,
};

const char *kindName(ItemKind kind);

// Motion channels, all relative to the parent; angles in radians.
enum Channel : int { CH_X, CH_Y, CH_Z, CH_H, CH_P, CH_B, CH_SX, CH_SY, CH_SZ, ITEM_CHANNEL_COUNT };

using Vec3 = std::array<double, 3>;

// A motion handler attached to an item, applied in slot order.
struct AttachedHandler {
  std::string serverName;
  const HandlerTable *table = nullptr;  // owned by whoever activated the handler
  void *instance = nullptr;             // owned by the handler's create/destroy
};

struct Item {
  ItemId id = 0;
  ItemKind kind = ItemKind::Object;
  std::string name;
  ItemId parent = 0;      // 0: none (a bone without one hangs from its object)
  ItemId boneObject = 0;  // for bones: the object they belong to
  std::array<Envelope, ITEM_CHANNEL_COUNT> channels;
  Vec3 pivot{0, 0, 0};
  std::vector<AttachedHandler> handlers;
  // A loaded object's file as the scene names it (empty for nulls and other
  // kinds), and the layer of it the item is as the scene numbers it (from 1):
  // none for the whole file (LoadObject).
  std::string objectFile;
  std::optional<int32_t> objectLayer;

  Item();
  // Sets a channel to one constant value.
  void setConstant(Channel channel, double value) { channels[channel] = Envelope::constant(value); }
};

// Identifiers in the scene format's style: the top hex digit is the kind.
ItemId makeItemId(ItemKind kind, uint32_t index, uint32_t objectIndex = 0);

// Items are found by id, and each kind walked, in constant time per step: the
// indexes grow with every item added. An item's id, kind and bone object stay
// as they were added.
class Scene {
 public:
  double framesPerSecond = 30.0;
  int firstFrame = 0;
  int lastFrame = 60;
  int frameStep = 1;

  // Adds an item with the next identifier of its kind not yet taken; bones
  // belong to `boneObject`.
  ItemId add(ItemKind kind, std::string name, ItemId parent = 0, ItemId boneObject = 0);
  // Adds an item under an identifier the caller chose (a scene file's own).
  // Throws std::invalid_argument for id 0 or an id already in the scene.
  ItemId addWithId(ItemId id, ItemKind kind, std::string name, ItemId parent = 0,
                   ItemId boneObject = 0);

  Item *find(ItemId id) {
    uint32_t at = positions_.find(id);
    return at == ItemTable::kNone ? nullptr : &items_[at];
  }
  const Item *find(ItemId id) const {
    uint32_t at = positions_.find(id);
    return at == ItemTable::kNone ? nullptr : &items_[at];
  }
  const std::vector<Item> &items() const { return items_; }
  std::vector<Item> &items() { return items_; }
  // First item of `kind` in walk order; for bones, the first bone of `object`.
  ItemId first(ItemKind kind, ItemId object = 0) const { return idAt(firstPosition(kind, object)); }
  // The next item of the same kind (same object for bones), 0 after the last.
  ItemId next(ItemId id) const {
    uint32_t at = positionOf(id);
    return at == ItemTable::kNone ? 0 : idAt(nextPosition(at));
  }

  // The walks by position in items() (ItemTable::kNone: none), for a caller
  // that walks many items: no lookup by id between one step and the next.
  // `hint` is where the caller last saw the id asked about: checked, and used
  // in place of a lookup when it holds.
  uint32_t positionOf(ItemId id, uint32_t hint = ItemTable::kNone) const {
    if (hint < slots_.size() && slots_[hint].id == id) return hint;
    return positions_.find(id);
  }
  uint32_t firstPosition(ItemKind kind, ItemId object = 0,
                         uint32_t objectHint = ItemTable::kNone) const;
  uint32_t nextPosition(uint32_t position) const { return slots_[position].next; }
  ItemId idAt(uint32_t position) const {
    return position == ItemTable::kNone ? 0 : slots_[position].id;
  }

  // Every item of a kind named `name`, in walk order (bones of every object).
  std::vector<ItemId> findByName(ItemKind kind, const std::string &name) const;

 private:
  // The walk of a kind, or of one object's bones: positions in items_.
  struct Walk {
    uint32_t first = ItemTable::kNone;
    uint32_t last = ItemTable::kNone;
  };
  void appendToWalk(Walk &walk, uint32_t position);
  void addToBoneWalk(ItemId object, uint32_t position);

  std::vector<Item> items_;
  std::array<uint32_t, 4> counts_{};
  std::unordered_map<ItemId, uint32_t> bonesPerObject_;
  ItemTable positions_;  // id to position in items_
  // By position: the item's id and the position of the next of its walk,
  // side by side, as a walk reads them.
  struct Slot {
    ItemId id;
    uint32_t next;
  };
  std::vector<Slot> slots_;
  std::array<Walk, 4> kinds_;  // by kind, bones excepted
  // Bone walks by their object's id (whether or not that is an item's), and
  // by the position of an item that has one. Walk 0 is that of bones that
  // belong to no object (id 0, which the table does not hold).
  uint32_t boneWalkOf(ItemId object) const { return object == 0 ? 0 : boneWalkOf_.find(object); }
  std::vector<Walk> boneWalks_ = std::vector<Walk>(1);
  ItemTable boneWalkOf_;
  std::vector<uint32_t> boneWalkAt_;
};

// The item a transform hangs from: its parent, or for a bone without one, its
// object; 0 for a root or an unknown item.
ItemId parentOf(const Scene &scene, ItemId item);
ItemId parentOf(const Item &item);

}  // namespace hostsim
