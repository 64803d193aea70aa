// A keyed channel: its keys, the shape of each span between them, and what it
// does before the first key and after the last. Times in seconds.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hostsim {

// Shape of the span from the previous key into this one.
enum KeyShape : int {
  SHAPE_TCB = 0,
  SHAPE_HERMITE = 1,
  SHAPE_BEZIER_1D = 2,
  SHAPE_LINEAR = 3,
  SHAPE_STEPPED = 4,
  SHAPE_BEZIER_2D = 5,
};

// What a channel does before its first key and after its last.
enum Behavior : int {
  BEHAVIOR_RESET = 0,
  BEHAVIOR_CONSTANT = 1,
  BEHAVIOR_REPEAT = 2,
  BEHAVIOR_OSCILLATE = 3,
  BEHAVIOR_OFFSET_REPEAT = 4,
  BEHAVIOR_LINEAR = 5,
};

struct Key {
  double time_s = 0;
  double value = 0;
  int shape = SHAPE_LINEAR;
  // TCB, Hermite: tension, continuity, bias, incoming and outgoing tangent;
  // 2D Bezier: incoming handle time and value offsets, outgoing ones.
  std::array<double, 6> p{};
};

// A number a const object may remember for itself between calls, for speed
// alone: a copy starts with 0. Relaxed atomic, so that objects read from
// several threads at once stay sound; on the machines served that costs what
// a plain load and store do.
class RememberedIndex {
 public:
  RememberedIndex() = default;
  // noexcept, so that a vector of envelopes, or of items holding them, moves
  // its keys when it grows instead of copying every one.
  RememberedIndex(const RememberedIndex &) noexcept {}
  RememberedIndex &operator=(const RememberedIndex &) noexcept { return *this; }
  size_t get() const { return value_.load(std::memory_order_relaxed); }
  void set(size_t value) const {
    value_.store(static_cast<uint32_t>(value), std::memory_order_relaxed);
  }

 private:
  mutable std::atomic<uint32_t> value_{0};
};

struct Envelope {
  std::vector<Key> keys;  // ascending time
  int pre = BEHAVIOR_CONSTANT;
  int post = BEHAVIOR_CONSTANT;

  // The channel's value at `t` seconds: no keys give 0, one key its value;
  // before the first key and after the last as `pre` and `post` say, between
  // keys by the shape of the span.
  double valueAt(double t) const;
  // Key k's incoming and outgoing tangents (slope times the span's length)
  // as the spans beside it use them.
  double inTangent(size_t k) const;
  double outTangent(size_t k) const;
  // A one-key envelope: a constant channel.
  static Envelope constant(double value);

 private:
  // Before the first key or after the last, by the behaviour on that side:
  // the value, where the behaviour gives it outright; otherwise (a repeat) `t`
  // is moved into the keys, `offset` set to the repeat's step, and nothing
  // returned.
  std::optional<double> valueOutside(double &t, double &offset) const;
  // The value at `t` within the keys, plus `offset`.
  double valueWithin(double t, double offset) const;
  // The value at `t` in the span from key k - 1 into key k.
  double spanValue(size_t k, double t) const;
  // The first key at or after `t` (keys.size() when none is), as a binary
  // search finds it; the span found last is tried first, and the one after it,
  // since a channel is mostly asked about times near the last.
  size_t keyAtOrAfter(double t) const;

  RememberedIndex lastKey_;  // keyAtOrAfter's last answer
};

}  // namespace hostsim
