// What one evaluation remembers by item and time: one entry per item and time
// bits, entries that stay put while more are made, and nothing carried past a
// clear.
#include "hostsim/evaluation/timed_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Entry {
  int value = 0;
};

TEST(TimedMemo, OneEntryPerItemAndTimeBits) {
  hostsim::TimedMemo<Entry> memo;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ItemId item;
    double time;
  };
  // 0 and -0 are different questions, a NaN the same one each time.
  const Case cases[] = {{1, 0.0}, {1, -0.0}, {2, 0.0}, {1, 1.0 / 30}, {1, nan}, {0x40010005u, 0.5}};
  int n = 0;
  for (const Case &c : cases) memo.at(c.item, c.time).value = ++n;
  n = 0;
  for (const Case &c : cases)
    EXPECT_EQ(memo.at(c.item, c.time).value, ++n) << c.item << " " << c.time;
  EXPECT_EQ(memo.size(), std::size(cases));
}

TEST(TimedMemo, EntriesStayPutAsMoreAreMadeAndClearForgetsThem) {
  hostsim::TimedMemo<Entry> memo;
  for (int round = 0; round < 3; ++round) {
    // Enough entries to grow the index many times, and past what a clear keeps.
    const int count = round == 1 ? 70'000 : 3'000;
    std::vector<Entry *> made;
    for (int i = 0; i < count; ++i) {
      Entry &entry = memo.at(static_cast<ItemId>(i % 97 + 1), i / 97 / 30.0);
      EXPECT_EQ(entry.value, 0) << "round " << round << ", entry " << i;
      entry.value = i + 1;
      made.push_back(&entry);
    }
    for (int i = 0; i < count; ++i) {
      Entry &again = memo.at(static_cast<ItemId>(i % 97 + 1), i / 97 / 30.0);
      ASSERT_EQ(&again, made[static_cast<size_t>(i)]);
      ASSERT_EQ(again.value, i + 1);
    }
    memo.clear();
    EXPECT_EQ(memo.size(), 0u);
  }
}

}  // namespace
