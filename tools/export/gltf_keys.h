// The keys of one animated glTF channel: the samples at every frame, with a
// pair of keys at each jump (the value just before it and the value at it), and
// without the samples that interpolation of the keys kept beside them gives
// back to the same float32, so that constant and linear spans cost two keys
// and every frame still reads what the host said.
#pragma once

#include <cstddef>
#include <vector>

namespace tools {

enum class KeyBlend { Linear, Spherical };  // glTF LINEAR: lerp, or slerp for rotations

struct ChannelKeys {
  std::vector<float> times;
  std::vector<float> values;  // `width` a key
};

// One key to write: its glTF time (float32) and its `width` values in doubles.
struct KeyAt {
  float time;
  const double *values;
};

// `keys` in increasing time; keeps the first and last and every other key
// that interpolation between the keys kept on either side does not give back,
// in every number, as the float32 written.
ChannelKeys leanKeys(const std::vector<KeyAt> &keys, size_t width, KeyBlend blend);

}  // namespace tools
