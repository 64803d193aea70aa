// The keys a channel keeps: the first and last, and every key interpolation
// between the keys kept beside it does not give back as the float32 written.
#include "tools/export/gltf_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// `values` (width numbers a key) at times 0, 1, 2, ... or at `times`.
tools::ChannelKeys lean(const std::vector<double> &values, size_t width, tools::KeyBlend blend,
                        std::vector<float> times = {}) {
  size_t count = values.size() / width;
  if (times.empty()) {
    for (size_t k = 0; k < count; ++k) times.push_back(static_cast<float>(k));
  }
  std::vector<tools::KeyAt> keys;
  for (size_t k = 0; k < count; ++k) keys.push_back({times[k], &values[k * width]});
  return tools::leanKeys(keys, width, blend);
}

TEST(LeanKeys, KeepWhatInterpolationCannotGiveBack) {
  struct Case {
    const char *what;
    std::vector<double> values;
    std::vector<float> keptTimes;
  };
  const Case cases[] = {
      {"constant: two keys", {3, 3, 3, 3, 3, 3}, {0, 5}},
      {"linear: two keys", {0, 0.5, 1, 1.5, 2, 2.5}, {0, 5}},
      {"constant, then linear, then constant", {1, 1, 1, 2, 3, 4, 4, 4}, {0, 2, 5, 7}},
      {"a bend keeps its key", {0, 1, 2, 3, 2, 1}, {0, 3, 5}},
      {"a bump of one float32 step stays; halfway to it rounds back to its neighbours",
       {1, 1, std::nextafter(1.0f, 2.0f), 1, 1},
       {0, 2, 4}},
      {"one key", {7}, {0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    tools::ChannelKeys keys = lean(c.values, 1, tools::KeyBlend::Linear);
    EXPECT_EQ(keys.times, c.keptTimes);
    ASSERT_EQ(keys.values.size(), keys.times.size());
  }
}

TEST(LeanKeys, AJumpKeepsBothSides) {
  // Frames 0 to 4, the value stepping from 0 to 5 just before frame 2.
  const std::vector<float> times{0, 1, 1.9999f, 2, 3, 4};
  tools::ChannelKeys keys = lean({0, 0, 0, 5, 5, 5}, 1, tools::KeyBlend::Linear, times);
  EXPECT_EQ(keys.times, (std::vector<float>{0, 1.9999f, 2, 4}));
  EXPECT_EQ(keys.values, (std::vector<float>{0, 0, 5, 5}));
}

TEST(LeanKeys, RotationsAtAnEvenTurnCostTwoKeysBySlerp) {
  // A quarter turn about Y in eight even steps: slerp gives back every one
  // (to float32, within a key of either end), where a lerp of the numbers
  // would not.
  std::vector<double> values;
  for (int k = 0; k <= 8; ++k) {
    double half = k * (M_PI / 2) / 8 / 2;
    values.insert(values.end(), {0, std::sin(half), 0, std::cos(half)});
  }
  tools::ChannelKeys spherical = lean(values, 4, tools::KeyBlend::Spherical);
  tools::ChannelKeys linear = lean(values, 4, tools::KeyBlend::Linear);
  EXPECT_LT(spherical.times.size(), linear.times.size());
  EXPECT_EQ(linear.times.size(), 9u);
}

}  // namespace
