#include "tools/export/gltf_keys.h"

#include <cmath>

namespace tools {

namespace {

// Past this many keys since the last one kept a span is closed, so a long
// linear span costs a few keys more and the search stays linear in time.
constexpr size_t kLongestSpan = 512;

// glTF's spherical interpolation of two unit quaternions (the writer keeps
// each on the same side as the one before it).
void slerp(const float *a, const float *b, double s, double *out) {
  double dot = 0;
  for (int c = 0; c < 4; ++c) dot += double(a[c]) * b[c];
  double wa = 1 - s, wb = s;
  if (std::fabs(dot) < 1 - 1e-12) {
    double angle = std::acos(std::fmin(1.0, std::fabs(dot)));
    double sine = std::sin(angle);
    wa = std::sin((1 - s) * angle) / sine;
    wb = std::sin(s * angle) / sine;
  }
  if (dot < 0) wb = -wb;
  for (int c = 0; c < 4; ++c) out[c] = wa * a[c] + wb * b[c];
}

class KeyThinner {
 public:
  KeyThinner(const std::vector<KeyAt> &keys, size_t width, KeyBlend blend)
      : keys_(keys), width_(width), blend_(blend), rounded_(keys.size() * width) {
    for (size_t k = 0; k < keys.size(); ++k) {
      for (size_t c = 0; c < width; ++c) rounded_[k * width + c] = float(keys[k].values[c]);
    }
  }

  ChannelKeys run() {
    ChannelKeys out;
    const size_t n = keys_.size();
    if (n == 0) return out;
    keep(0, out);
    size_t kept = 0;
    bool flat = true;  // every key since the last kept one equals it
    for (size_t i = 1; i + 1 < n; ++i) {
      flat = flat && same(i + 1, kept) && same(i, kept);
      if (flat) continue;
      if (i + 1 - kept <= kLongestSpan && givesBack(kept, i + 1)) continue;
      keep(i, out);
      kept = i;
      flat = same(i + 1, i);
    }
    if (n > 1) keep(n - 1, out);
    return out;
  }

 private:
  const float *at(size_t k) const { return &rounded_[k * width_]; }

  bool same(size_t a, size_t b) const {
    for (size_t c = 0; c < width_; ++c) {
      if (at(a)[c] != at(b)[c]) return false;
    }
    return true;
  }

  // Whether interpolating keys `from` and `to` gives back every key between.
  bool givesBack(size_t from, size_t to) const {
    const double t0 = keys_[from].time, t1 = keys_[to].time;
    double mixed[4];
    for (size_t k = from + 1; k < to; ++k) {
      double s = (double(keys_[k].time) - t0) / (t1 - t0);
      if (blend_ == KeyBlend::Spherical) {
        slerp(at(from), at(to), s, mixed);
      } else {
        for (size_t c = 0; c < width_; ++c) {
          mixed[c] = double(at(from)[c]) + (double(at(to)[c]) - at(from)[c]) * s;
        }
      }
      for (size_t c = 0; c < width_; ++c) {
        if (float(mixed[c]) != at(k)[c]) return false;
      }
    }
    return true;
  }

  void keep(size_t k, ChannelKeys &out) const {
    out.times.push_back(keys_[k].time);
    out.values.insert(out.values.end(), at(k), at(k) + width_);
  }

  const std::vector<KeyAt> &keys_;
  size_t width_;
  KeyBlend blend_;
  std::vector<float> rounded_;
};

}  // namespace

ChannelKeys leanKeys(const std::vector<KeyAt> &keys, size_t width, KeyBlend blend) {
  return KeyThinner(keys, width, blend).run();
}

}  // namespace tools
