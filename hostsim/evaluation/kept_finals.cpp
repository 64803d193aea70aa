/*
 * Stores motions in one open-addressed hash table per item, keyed by the time's exact bits. keep()
 * makes room before it probes, find() follows the same probe path, and clear() visits just the
 * tables listed in touched_.
 */
#include "hostsim/evaluation/kept_finals.h"

namespace hostsim {

namespace {

constexpr size_t kFirstSlots = 16;

}  // namespace

size_t KeptFinals::slotOf(const Table &table, uint64_t timeBits) {
  // The high bits of the product: nearby times spread over the table.
  uint64_t h = (timeBits ^ (timeBits >> 32)) * 0x9e3779b97f4a7c15ull;
  size_t mask = table.slots.size() - 1;
  size_t slot = static_cast<size_t>(h >> 32) & mask;
  // Ends only because the table keeps a free slot; a probe past the last slot wraps to 0.
  while (table.slots[slot].used && table.slots[slot].timeBits != timeBits) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

const LocalMotion *KeptFinals::find(size_t index, uint64_t timeBits) const {
  if (index >= tables_.size() || tables_[index].used == 0) return nullptr;
  const Table &table = tables_[index];
  const Slot &slot = table.slots[slotOf(table, timeBits)];
  // The pointer holds until the next keep() or clear(), since growing moves the slots.
  return slot.used ? &slot.motion : nullptr;
}

void KeptFinals::grow(Table &table) {
  std::vector<Slot> old;
  old.swap(table.slots);
  table.slots.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot());
  for (const Slot &slot : old) {
    if (slot.used) table.slots[slotOf(table, slot.timeBits)] = slot;
  }
}

void KeptFinals::keep(size_t index, uint64_t timeBits, const LocalMotion &motion) {
  if (index >= tables_.size()) tables_.resize(index + 1);
  Table &table = tables_[index];
  // Still 0 only at the first keep since clear(), so an index is listed once.
  if (table.used == 0) touched_.push_back(index);
  // At most half full, so that a probe ends soon.
  if (2 * (table.used + 1) > table.slots.size()) grow(table);
  Slot &slot = table.slots[slotOf(table, timeBits)];
  if (!slot.used) ++table.used;
  slot.timeBits = timeBits;
  slot.used = true;
  slot.motion = motion;
}

void KeptFinals::clear() {
  for (size_t index : touched_) {
    Table &table = tables_[index];
    for (Slot &slot : table.slots) slot.used = false;
    table.used = 0;
  }
  touched_.clear();
}

}  // namespace hostsim
