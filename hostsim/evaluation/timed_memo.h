// What one evaluation has found out, by item and time: an entry per (item,
// time) made on first use. Entries keep their addresses while more are made
// (they live in blocks of kBlockEntries), and are found through an
// open-addressing index. Both are kept from one evaluation to the next:
// forgetting everything is a new generation of the index, with nothing freed
// or allocated, up to the entries a large evaluation makes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host.h"

namespace hostsim {

// A time as the memos key it: its bits, so that only the same double finds an entry.
inline uint64_t timeBitsOf(double time_s) {
  uint64_t bits;
  std::memcpy(&bits, &time_s, sizeof bits);
  return bits;
}

template <typename Entry>
class TimedMemo {
 public:
  // The entry for `item` at `time_s` (the same bits, the same entry), made as
  // Entry{} on first use. It stays where it is until clear().
  Entry &at(ItemId item, double time_s) {
    uint64_t timeBits = timeBitsOf(time_s);
    if (2 * (used_ + 1) > slots_.size()) grow();
    for (size_t s = slotOf(item, timeBits);; s = (s + 1) & mask_) {
      Slot &slot = slots_[s];
      if (slot.generation != generation_) {
        slot = {timeBits, item, static_cast<uint32_t>(used_), generation_};
        return make(item, timeBits);
      }
      if (slot.item == item && slot.timeBits == timeBits) return entry(slot.entry);
    }
  }

  // Forgets every entry. After an evaluation larger than usual, the memory
  // past what a usual one needs goes back.
  void clear() {
    used_ = 0;
    if (keys_.size() > kKeptEntries) {
      blocks_.resize(kKeptEntries / kBlockEntries);
      keys_.resize(kKeptEntries);
      keys_.shrink_to_fit();
    }
    if (slots_.size() > 4 * kKeptEntries) {
      slots_ = std::vector<Slot>();  // the next entry makes a small index
      return;
    }
    if (++generation_ == 0) {  // after 2^32 evaluations: no slot may look current
      for (Slot &slot : slots_) slot.generation = 0;
      generation_ = 1;
    }
  }

  size_t size() const { return used_; }

 private:
  // Entries kept allocated from one evaluation to the next: a parent chain
  // 65,536 deep (about 16 MB of entries).
  static constexpr size_t kKeptEntries = 1 << 16;
  static constexpr size_t kBlockEntries = 256;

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

  Entry &entry(size_t e) { return blocks_[e / kBlockEntries][e % kBlockEntries]; }

  Entry &make(ItemId item, uint64_t timeBits) {
    if (used_ == keys_.size()) {
      if (used_ % kBlockEntries == 0) blocks_.push_back(std::make_unique<Entry[]>(kBlockEntries));
      keys_.push_back({item, timeBits});
    } else {
      entry(used_) = Entry{};
      keys_[used_] = {item, timeBits};
    }
    return entry(used_++);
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

  std::vector<std::unique_ptr<Entry[]>> blocks_;  // the first used_ entries are this evaluation's
  std::vector<Key> keys_;                         // by entry, as many as were ever made
  size_t used_ = 0;
  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  size_t mask_ = 0;
  int shift_ = 64;
  uint32_t generation_ = 1;
};

}  // namespace hostsim
