// Items found by id in constant time: an open-addressing table from an item's
// id to a number (its position in the scene, or a group's). Id 0 names no item
// and is never stored.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"

namespace hostsim {

class ItemTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The number stored for `id`, or kNone.
  uint32_t find(ItemId id) const {
    if (slots_.empty() || id == 0) return kNone;
    for (size_t at = slotOf(id);; at = (at + 1) & mask_) {
      const Slot &slot = slots_[at];
      if (slot.id == id) return slot.number;
      if (slot.id == 0) return kNone;
    }
  }
  // Stores `number` for `id`; false, storing nothing, when the id is 0 or
  // already has a number.
  bool insert(ItemId id, uint32_t number);
  size_t size() const { return used_; }

 private:
  struct Slot {
    ItemId id = 0;  // 0: empty
    uint32_t number = 0;
  };
  // Fibonacci hashing: the id times 2^32 over the golden ratio, its top bits.
  size_t slotOf(ItemId id) const {
    return static_cast<size_t>((static_cast<uint32_t>(id) * 0x9e3779b1u) >> shift_);
  }
  void grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  size_t mask_ = 0;
  int shift_ = 32;
  size_t used_ = 0;
};

}  // namespace hostsim
