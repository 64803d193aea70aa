// The stand-in host's scene: items of the four kinds, their names, parents,
// keyed motion channels and pivots, and the host's walk order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "hostsim/scene/envelope.h"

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

  Item();
  // Sets a channel to one constant value.
  void setConstant(Channel channel, double value) { channels[channel] = Envelope::constant(value); }
};

// Identifiers in the scene format's style: the top hex digit is the kind.
ItemId makeItemId(ItemKind kind, uint32_t index, uint32_t objectIndex = 0);

class Scene {
 public:
  double framesPerSecond = 30.0;
  int firstFrame = 0;
  int lastFrame = 60;
  int frameStep = 1;

  // Adds an item with the next identifier of its kind; bones belong to `boneObject`.
  ItemId add(ItemKind kind, std::string name, ItemId parent = 0, ItemId boneObject = 0);
  // Adds an item under an identifier the caller chose (a scene file's own).
  ItemId addWithId(ItemId id, ItemKind kind, std::string name, ItemId parent = 0,
                   ItemId boneObject = 0);

  Item *find(ItemId id);
  const Item *find(ItemId id) const;
  const std::vector<Item> &items() const { return items_; }
  std::vector<Item> &items() { return items_; }
  // First item of `kind` in walk order; for bones, the first bone of `object`.
  ItemId first(ItemKind kind, ItemId object = 0) const;
  // The next item of the same kind (same object for bones), 0 after the last.
  ItemId next(ItemId id) const;
  // Every item of a kind named `name`, in walk order (bones of every object).
  std::vector<ItemId> findByName(ItemKind kind, const std::string &name) const;

 private:
  void reindex() const;

  std::vector<Item> items_;
  std::array<uint32_t, 4> counts_{};
  std::unordered_map<ItemId, uint32_t> bonesPerObject_;
  // Walk caches, rebuilt after the item list changed.
  mutable bool dirty_ = true;
  mutable std::unordered_map<ItemId, size_t> index_;
  mutable std::unordered_map<ItemId, ItemId> next_;
  mutable std::array<ItemId, 4> first_{};
  mutable std::unordered_map<ItemId, ItemId> firstBone_;
};

// The item a transform hangs from: its parent, or for a bone without one, its
// object; 0 for a root or an unknown item.
ItemId parentOf(const Scene &scene, ItemId item);
ItemId parentOf(const Item &item);

}  // namespace hostsim
