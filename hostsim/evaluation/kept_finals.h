// The final motions of driven items that one evaluation keeps from call to
// call (hostsim/evaluation/motion.h), one small table per item. A bake asks an
// item at frame after frame before it asks the next, so the table it fills
// stays in cache, and a source's table is found by the item's place in the
// scene rather than by hashing the item too. What is kept is forgotten at once
// when the evaluation ends; the tables' room stays for the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostsim/evaluation/motion.h"

namespace hostsim {

class KeptFinals {
 public:
  // The final motion kept for the item at `index` in the scene's list at the
  // time whose bit pattern is `timeBits`, or null.
  const LocalMotion *find(size_t index, uint64_t timeBits) const;
  void keep(size_t index, uint64_t timeBits, const LocalMotion &motion);
  void clear();
  bool empty() const { return touched_.empty(); }

 private:
  struct Slot {
    uint64_t timeBits = 0;
    bool used = false;
    LocalMotion motion;
  };
  struct Table {
    std::vector<Slot> slots;  // a power of two, or none
    size_t used = 0;
  };
  static size_t slotOf(const Table &table, uint64_t timeBits);
  static void grow(Table &table);

  std::vector<Table> tables_;    // by item index
  std::vector<size_t> touched_;  // items with something kept
};

}  // namespace hostsim
