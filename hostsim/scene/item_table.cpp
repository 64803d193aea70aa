/*
 * Fills and doubles the table by linear probing; growing before it passes half full leaves the
 * empty slot that ends each probe.
 */
#include "hostsim/scene/item_table.h"

namespace hostsim {

bool ItemTable::insert(ItemId id, uint32_t number) {
  if (id == 0) return false;
  if (2 * (used_ + 1) > slots_.size()) grow();
  for (size_t at = slotOf(id);; at = (at + 1) & mask_) {
    Slot &slot = slots_[at];
    if (slot.id == id) return false;
    if (slot.id == 0) {
      slot = {id, number};
      ++used_;
      return true;
    }
  }
}

void ItemTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  size_t count = old.empty() ? 16 : 2 * old.size();
  slots_.assign(count, Slot{});
  mask_ = count - 1;
  shift_ = 32;
  // Leaves 32 minus log2(count): 16 slots give 28, so slotOf keeps the top 4 bits.
  for (size_t c = count; c > 1; c /= 2) --shift_;
  used_ = 0;
  for (const Slot &slot : old) {
    if (slot.id != 0) insert(slot.id, slot.number);
  }
}

}  // namespace hostsim
