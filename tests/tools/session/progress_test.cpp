// What progress says: how far, the rate, and what is left.
#include "tools/session/progress.h"

#include <gtest/gtest.h>

namespace {

// Checks the progress line and the durations in it against worked figures: 1000 done in 2.0 s is
// 500 a second, so the 4000 left take 8.0 s.
TEST(Progress, SaysTheRateAndWhatIsLeft) {
  EXPECT_EQ(tools::progressText("baking: item-frame", 1000, 5000, 2.0),
            "baking: item-frame 1000 of 5000 (20%), 500 a second, 4000 left, about 8.0 s");
  EXPECT_EQ(tools::progressText("plotting: frame", 300, 300, 75.0),
            "plotting: frame 300 of 300 (100%), 4 a second, done in 1 min 15 s");
  // The 999990 left at 10 a second take 99999 s, which is 27 h 46 min 39 s and reads as 47 min.
  EXPECT_EQ(tools::progressText("baking: item-frame", 10, 1000000, 1.0),
            "baking: item-frame 10 of 1000000 (0%), 10 a second, 999990 left, about 27 h 47 min");
  // Too soon for a rate that means anything.
  EXPECT_EQ(tools::progressText("baking: item-frame", 1, 10, 0.001),
            "baking: item-frame 1 of 10 (10%)");
}

// Tenths show for 4.24 s but not for 38.4 s, and minutes after an hour take two digits: 3900 s is
// 3600 + 300, so "05".
TEST(Progress, DurationsReadAsAPersonSaysThem) {
  EXPECT_EQ(tools::durationText(0.01), "under 0.1 s");
  EXPECT_EQ(tools::durationText(4.24), "4.2 s");
  EXPECT_EQ(tools::durationText(38.4), "38 s");
  EXPECT_EQ(tools::durationText(137), "2 min 17 s");
  EXPECT_EQ(tools::durationText(3900), "1 h 05 min");
}

}  // namespace
