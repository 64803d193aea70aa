// What one evaluation has found out, by item and time: an entry per (item,
// time) made on first use. Entries keep their addresses while more are made
// (they live in a deque), and are found through an open-addressing index. Both
// are kept from one evaluation to the next: forgetting everything is a new
// generation of the index, with nothing freed or allocated, unless an
// evaluation made so many entries that keeping them would hold on to memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "host/host.h"

namespace hostsim {

template <typename Entry>
class TimedMemo {
 public:
  // The entry for `item` at `time_s` (the same bits, the same entry), made as
  // Entry{} on first use. It stays where it is until clear().
  Entry &at(ItemId item, double time_s) {
    uint64_t timeBits;
    std::memcpy(&timeBits, &time_s, sizeof timeBits);
    if (2 * (used_ + 1) > slots_.size()) grow();
    for (size_t s = slotOf(item, timeBits);; s = (s + 1) & mask_) {
      Slot &slot = slots_[s];
      if (slot.generation != generation_) {
        slot = {timeBits, item, static_cast<uint32_t>(used_), generation_};
        return make(item, timeBits);
      }
      if (slot.item == item && slot.timeBits == timeBits) return entries_[slot.entry];
    }
  }

  // Forgets every entry.
  void clear() {
    if (used_ > kKeptEntries) {
      *this = TimedMemo();
      return;
    }
    used_ = 0;
    if (++generation_ == 0) {  // after 2^32 evaluations: no slot may look current
      for (Slot &slot : slots_) slot.generation = 0;
      generation_ = 1;
    }
  }

  size_t size() const { return used_; }

 private:
  // Entries an evaluation may make and still leave them allocated for the next.
  static constexpr size_t kKeptEntries = 1 << 14;

  struct Slot {
    uint64_t timeBits = 0;
    ItemId item = 0;
    uint32_t entry = 0;
    uint32_t generation = 0;  // the slot is in use when it equals generation_
  };
  struct Key {
    ItemId item;
    uint64_t timeBits;
  };

  size_t slotOf(ItemId item, uint64_t timeBits) const {
    uint64_t h = (timeBits ^ (static_cast<uint64_t>(item) << 32 | item)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h >> shift_);
  }

  Entry &make(ItemId item, uint64_t timeBits) {
    if (used_ == entries_.size()) {
      entries_.emplace_back();
      keys_.push_back({item, timeBits});
    } else {
      entries_[used_] = Entry{};
      keys_[used_] = {item, timeBits};
    }
    return entries_[used_++];
  }

  // Twice the slots, the entries of this generation indexed again.
  void grow() {
    size_t count = slots_.empty() ? 64 : 2 * slots_.size();
    slots_.assign(count, Slot{});
    mask_ = count - 1;
    shift_ = 64;
    for (size_t c = count; c > 1; c /= 2) --shift_;
    generation_ = 1;
    for (size_t e = 0; e < used_; ++e) {
      size_t s = slotOf(keys_[e].item, keys_[e].timeBits);
      while (slots_[s].generation == generation_) s = (s + 1) & mask_;
      slots_[s] = {keys_[e].timeBits, keys_[e].item, static_cast<uint32_t>(e), generation_};
    }
  }

  std::deque<Entry> entries_;  // the first used_ are this evaluation's
  std::vector<Key> keys_;      // by entry
  size_t used_ = 0;
  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  size_t mask_ = 0;
  int shift_ = 64;
  uint32_t generation_ = 1;
};

}  // namespace hostsim
