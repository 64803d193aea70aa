/*
 * Builds small event lists with chosen put frames, sorts them in place with sortEvents and checks
 * where each record ends up. withPutFrames names every record after its starting position, and
 * recordOrder reads the names back, so the expected order shows which record went where. Byte
 * comparisons with a copy taken before the sort catch a change inside a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/sort_events.h"

namespace {

MotionInstance withPutFrames(const std::vector<int32_t> &frames) {
  MotionInstance instance;
  // Clears padding bytes as well as fields, because the tests compare whole records with memcmp.
  std::memset(&instance, 0, sizeof instance);
  instance.eventCount = static_cast<int32_t>(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    MotionEvent &event = instance.events[i];
    event.putFrame = frames[i];
    // Every other field tells the records apart, so we can see whole records move.
    event.startFrame = static_cast<int32_t>(100 + i);
    event.itemId = static_cast<ItemId>(0x10000000u + i);
    event.playRate = 0.5 * static_cast<double>(i + 1);
    event.amplitude[5] = -static_cast<double>(i);
    std::snprintf(event.itemName, sizeof event.itemName, "record %zu", i + 1);
  }
  return instance;
}

std::vector<std::string> recordOrder(const MotionInstance &instance) {
  std::vector<std::string> names;
  for (int i = 0; i < instance.eventCount; ++i) names.push_back(instance.events[i].itemName);
  return names;
}

TEST(SortEvents, EmptyAndSingleListsStayAsTheyAre) {
  for (const std::vector<int32_t> &frames : {std::vector<int32_t>{}, std::vector<int32_t>{7}}) {
    MotionInstance instance = withPutFrames(frames);
    MotionInstance before = instance;
    sortEvents(&instance);
    EXPECT_EQ(0, std::memcmp(&before, &instance, sizeof instance));
  }
}

TEST(SortEvents, OrdersByPutFrameMovingWholeRecords) {
  MotionInstance instance = withPutFrames({30, 10, 20});
  MotionInstance before = instance;
  sortEvents(&instance);
  EXPECT_EQ(recordOrder(instance), (std::vector<std::string>{"record 2", "record 3", "record 1"}));
  // Starting index of the record expected at each row: 30, 10, 20 sorts to 10, 20, 30, which began
  // at 1, 2 and 0.
  const int from[] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, std::memcmp(&instance.events[i], &before.events[from[i]], sizeof(MotionEvent)))
        << "row " << i;
  }
}

TEST(SortEvents, IsNotStableForEqualKeys) {
  // 5, 5, 3: the first exchange with the third record reverses the equal pair.
  MotionInstance instance = withPutFrames({5, 5, 3});
  sortEvents(&instance);
  EXPECT_EQ(recordOrder(instance), (std::vector<std::string>{"record 3", "record 2", "record 1"}));
}

TEST(SortEvents, LeavesRecordsPastTheCountAlone) {
  MotionInstance instance = withPutFrames({9, 8, 7, 1});
  // The fourth record has the smallest put frame, so a sort that went past the count would bring
  // it to the front.
  instance.eventCount = 3;
  sortEvents(&instance);
  EXPECT_EQ(recordOrder(instance), (std::vector<std::string>{"record 3", "record 2", "record 1"}));
  EXPECT_EQ(instance.events[3].putFrame, 1);
}

}  // namespace
