// Samples set aside in a scratch file come back as they went, block by block:
// every frame's motion to the bit, every jump and bend, and the item each
// block starts at.
#include "tools/export/spilled_samples.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/loaded_module.h"

namespace {

// Samples one scene in three blocks, hands each to SpilledSamples and keeps a copy in memory, then
// replays the spill and compares every block with its copy. The callback pairs them by a running
// count, so blocks must come back in the order they were added. Motions are compared by their
// bytes, which catches a changed last bit or a lost sign of zero.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

bool sameBytes(const hostsim::LocalMotion &a, const hostsim::LocalMotion &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SpilledSamples, BlocksComeBackAsTheyWentWithTheirBreaks) {
  // Declared before spilled and so destroyed after it: the directory outlasts the object that
  // works in it.
  testing_support::ScratchDir dir;
  tools::SceneSession session(kExample, {});
  const tools::FrameRange range{0, 120, 2};
  // Blocks of uneven sizes, an empty one among them, as a scene's last may be.
  const size_t items = session.scene().items().size();
  // Pairs of first item and count. The empty block and the one after it both start at item 2, so
  // the start alone does not tell them apart.
  const std::vector<std::pair<size_t, size_t>> cuts = {{0, 2}, {2, 0}, {2, items - 2}};
  std::vector<tools::SceneSamples> added;
  tools::SpilledSamples spilled(dir.path());
  for (auto [first, count] : cuts) {
    added.push_back(tools::sampleItems(session, range, first, count));
    spilled.add(added.back(), first);
  }
  size_t breaks = 0;
  size_t at = 0;
  spilled.replay([&](const tools::SceneSamples &block, size_t first) {
    // A failed ASSERT leaves only this callback, not the test, and skips the ++at at its end.
    ASSERT_LT(at, added.size());
    const tools::SceneSamples &sent = added[at];
    SCOPED_TRACE("block " + std::to_string(at));
    EXPECT_EQ(first, cuts[at].first);
    EXPECT_EQ(block.range.first, range.first);
    EXPECT_EQ(block.range.last, range.last);
    EXPECT_EQ(block.range.step, range.step);
    EXPECT_EQ(block.framesPerSecond, sent.framesPerSecond);
    EXPECT_EQ(block.items, sent.items);
    ASSERT_EQ(block.motion.size(), sent.motion.size());
    ASSERT_EQ(block.breaks.size(), sent.breaks.size());
    for (size_t i = 0; i < sent.items.size(); ++i) {
      ASSERT_EQ(block.motion[i].size(), static_cast<size_t>(range.count()));
      for (size_t f = 0; f < sent.motion[i].size(); ++f) {
        EXPECT_TRUE(sameBytes(block.motion[i][f], sent.motion[i][f]))
            << "item " << i << " frame " << f;
      }
      ASSERT_EQ(block.breaks[i].size(), sent.breaks[i].size());
      for (size_t b = 0; b < sent.breaks[i].size(); ++b) {
        const tools::MotionBreak &got = block.breaks[i][b], &want = sent.breaks[i][b];
        EXPECT_EQ(got.after, want.after);
        EXPECT_EQ(got.jump, want.jump);
        EXPECT_EQ(got.atNextFrame, want.atNextFrame);
        EXPECT_EQ(got.beforeFrame, want.beforeFrame);
        EXPECT_EQ(got.atFrame, want.atFrame);
        EXPECT_TRUE(sameBytes(got.before, want.before));
        EXPECT_TRUE(sameBytes(got.at, want.at));
      }
      breaks += sent.breaks[i].size();
    }
    ++at;
  });
  // Catches a replay that stops early, which the checks inside the callback would never see.
  EXPECT_EQ(at, added.size());
  // Without a break in the samples, the loop over breaks would have compared nothing.
  EXPECT_GT(breaks, 0u) << "the example's events start and end between frames";
}

}  // namespace
