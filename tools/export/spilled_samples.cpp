/*
 * Writes each block of samples to a scratch file as raw bytes and rebuilds it on request. add()
 * appends one run of bytes per block, the motion of its items first and their breaks after, and
 * keeps in memory what the bytes don't tell: offset, size, range, items and break counts. replay()
 * walks those records in order and cuts the bytes up by the same layout, so the two must change
 * together.
 */
#include "tools/export/spilled_samples.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tools {

namespace {

// Samples go to the file as their bytes: it is read back by this process alone.
static_assert(std::is_trivially_copyable_v<hostsim::LocalMotion>);
static_assert(std::is_trivially_copyable_v<MotionBreak>);

template <typename T>
void appendValues(std::string &bytes, const std::vector<T> &values) {
  if (!values.empty())
    bytes.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
}

// A break's fields with the bytes between them zeroed, so that the file holds
// nothing undefined. Its size changes with its fields: each is copied here.
static_assert(sizeof(MotionBreak) == 184, "copy a new MotionBreak field in appendBreaks");
void appendBreaks(std::string &bytes, const std::vector<MotionBreak> &breaks) {
  for (const MotionBreak &one : breaks) {
    char raw[sizeof(MotionBreak)] = {};
    auto put = [&raw](size_t at, const auto &field) {
      std::memcpy(raw + at, &field, sizeof field);
    };
    put(offsetof(MotionBreak, after), one.after);
    put(offsetof(MotionBreak, jump), one.jump);
    put(offsetof(MotionBreak, beforeFrame), one.beforeFrame);
    put(offsetof(MotionBreak, atFrame), one.atFrame);
    put(offsetof(MotionBreak, before), one.before);
    put(offsetof(MotionBreak, at), one.at);
    put(offsetof(MotionBreak, atNextFrame), one.atNextFrame);
    bytes.append(raw, sizeof raw);
  }
}

// Returns the position just past what it copied, so that calls can be chained through one buffer.
// The caller must see to it that `count` values are there.
template <typename T>
const char *copyValues(const char *at, std::vector<T> &values, size_t count) {
  values.resize(count);
  if (count > 0) std::memcpy(values.data(), at, count * sizeof(T));
  return at + count * sizeof(T);
}

}  // namespace

SpilledSamples::SpilledSamples(const std::string &folder) : file_(folder) {}

void SpilledSamples::add(const SceneSamples &block, size_t first) {
  Block kept;
  // Taken before the append below, so it is where this block's bytes will start.
  kept.offset = file_.size();
  kept.first = first;
  kept.range = block.range;
  kept.framesPerSecond = block.framesPerSecond;
  kept.items = block.items;
  // The block's motion, then its breaks, item by item: one write for the block.
  std::string bytes;
  for (size_t i = 0; i < block.items.size(); ++i) appendValues(bytes, block.motion[i]);
  for (size_t i = 0; i < block.items.size(); ++i) {
    appendBreaks(bytes, block.breaks[i]);
    // The bytes carry no lengths: without this count replay() couldn't tell where one item's
    // breaks end and the next item's begin.
    kept.breaks.push_back(block.breaks[i].size());
  }
  if (!bytes.empty()) file_.append(bytes.data(), bytes.size());
  kept.size = bytes.size();
  blocks_.push_back(std::move(kept));
}

void SpilledSamples::replay(const std::function<void(const SceneSamples &, size_t)> &take) const {
  std::string bytes;
  for (const Block &block : blocks_) {
    bytes.resize(static_cast<size_t>(block.size));
    if (!bytes.empty()) file_.readAt(block.offset, bytes.data(), bytes.size());
    SceneSamples samples;
    samples.range = block.range;
    samples.framesPerSecond = block.framesPerSecond;
    samples.items = block.items;
    const size_t n = block.items.size();
    samples.motion.resize(n);
    samples.breaks.resize(n);
    // Motion needs no stored count, as add() is given one motion per frame for each item. With 2
    // items over 3 frames, the breaks start after 6 motions.
    const size_t frames = static_cast<size_t>(block.range.count());
    const char *at = bytes.data();
    for (size_t i = 0; i < n; ++i) at = copyValues(at, samples.motion[i], frames);
    for (size_t i = 0; i < n; ++i) at = copyValues(at, samples.breaks[i], block.breaks[i]);
    // `samples` lives for this one round of the loop: `take` must copy what it wants to keep.
    take(samples, block.first);
  }
}

}  // namespace tools
