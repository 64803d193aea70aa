// Channel evaluation: the value of a keyed channel at any time, inside the
// keys by the shape of each span, outside them by the pre and post behaviours.
#include <algorithm>
#include <cmath>
#include <optional>

#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

// Cubic Hermite blend of the span's end values and tangents at u in [0, 1].
double hermite(double u, double v0, double v1, double out0, double in1) {
  double u2 = u * u;
  double u3 = u2 * u;
  double h1 = 2 * u3 - 3 * u2 + 1;
  double h2 = -2 * u3 + 3 * u2;
  double h3 = u3 - 2 * u2 + u;
  double h4 = u3 - u2;
  return h1 * v0 + h2 * v1 + h3 * out0 + h4 * in1;
}

// One coordinate of a cubic Bezier curve at s in [0, 1].
double bezier(double s, double p0, double p1, double p2, double p3) {
  double r = 1 - s;
  return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// Where the Bezier curve from x0 to x3 passes x: 60 halvings of [0, 1], each
// keeping the half where the curve's x, as bezier() works it out, crosses x.
// Two halvings are taken at a time: the second's midpoint is one of two, the
// middles of the first's halves, and both are worked out beside the first's
// (they do not wait on its comparison), so every comparison is the one a
// halving at a time makes, on the same number, at less than half the wait.
double bisectBezier(double x, double x0, double x1, double x2, double x3) {
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; i += 2) {
    double mid = 0.5 * (lo + hi);
    double lowMid = 0.5 * (lo + mid);
    double highMid = 0.5 * (mid + hi);
    bool below = bezier(mid, x0, x1, x2, x3) < x;
    bool lowBelow = bezier(lowMid, x0, x1, x2, x3) < x;
    bool highBelow = bezier(highMid, x0, x1, x2, x3) < x;
    if (below) {
      lo = highBelow ? highMid : mid;
      hi = highBelow ? hi : highMid;
    } else {
      lo = lowBelow ? lowMid : lo;
      hi = lowBelow ? mid : lowMid;
    }
  }
  return 0.5 * (lo + hi);
}

// Slope of a 2D Bezier handle times the span it reaches into; a handle with
// no time offset has no defined slope and counts as flat.
double handleTangent(double dt, double dv, double span) {
  return dt != 0 ? dv / dt * span : 0.0;
}

// Key k's tangent on `side`, inline where the spans beside the key use it
// (every TCB or Hermite span's value needs two).
[[gnu::always_inline]] inline double tangentOf(const std::vector<Key> &keys, size_t k,
                                               Envelope::Side side) {
  size_t n = keys.size();
  if (n < 2 || k >= n) return 0.0;
  const Key &key = keys[k];
  bool out = side == Envelope::Side::Out;
  bool first = k == 0;
  bool last = k + 1 == n;
  // The span the tangent reaches into: on its own side, or the other one at
  // an end key, which has none on that side; and the neighbour values on each side.
  bool spanAfter = out ? !last : first;
  double span = spanAfter ? keys[k + 1].time_s - key.time_s : key.time_s - keys[k - 1].time_s;
  double d0 = first ? 0.0 : key.value - keys[k - 1].value;
  double d1 = last ? 0.0 : keys[k + 1].value - key.value;
  switch (key.shape) {
    case SHAPE_STEPPED:
      return 0.0;
    case SHAPE_HERMITE:
    case SHAPE_BEZIER_1D:
      return out ? key.p[4] : key.p[3];
    case SHAPE_BEZIER_2D:
      // The handle on that side: incoming time and value offsets, then outgoing.
      return out ? handleTangent(key.p[2], key.p[3], span)
                 : handleTangent(key.p[0], key.p[1], span);
    case SHAPE_LINEAR:
      if (first) return d1;
      if (last) return d0;
      return span / (keys[k + 1].time_s - keys[k - 1].time_s) * (d0 + d1);
    default: {  // TCB: continuity weighs the two sides the other way round for the incoming tangent
      double t = key.p[0], c = key.p[1], b = key.p[2];
      double cPlus = 1 + c, cMinus = 1 - c;
      double a0 = (1 - t) * (out ? cPlus : cMinus) * (1 + b);
      double b0 = (1 - t) * (out ? cMinus : cPlus) * (1 - b);
      if (first) return b0 * d1;
      if (last) return a0 * d0;
      return span / (keys[k + 1].time_s - keys[k - 1].time_s) * (a0 * d0 + b0 * d1);
    }
  }
}

}  // namespace

double Envelope::tangent(size_t k, Side side) const {
  return tangentOf(keys, k, side);
}

[[gnu::always_inline]] inline size_t Envelope::keyAtOrAfter(double t) const {
  // k answers when the key before it is earlier than t and k itself is not:
  // with the keys in ascending time, the one index a binary search finds.
  const size_t n = keys.size();
  auto answers = [&](size_t k) {
    return k < n && !(keys[k].time_s < t) && (k == 0 || keys[k - 1].time_s < t);
  };
  size_t k = lastKey_.get();
  if (!answers(k) && !answers(++k)) {
    k = static_cast<size_t>(
        std::lower_bound(keys.begin(), keys.end(), t,
                         [](const Key &key, double time) { return key.time_s < time; }) -
        keys.begin());
  }
  lastKey_.set(k);
  return k;
}

double Envelope::valueAt(double t) const {
  const size_t n = keys.size();
  if (n == 0) return 0.0;
  if (n == 1) return keys[0].value;
  double offset = 0.0;
  if (t < keys.front().time_s || t > keys.back().time_s) {
    if (std::optional<double> value = valueOutside(t, offset)) return *value;
  }
  return valueWithin(t, offset);
}

[[gnu::always_inline]] inline std::optional<double> Envelope::valueOutside(double &t,
                                                                           double &offset) const {
  const size_t n = keys.size();
  const Key &firstKey = keys.front();
  const Key &lastKey = keys.back();
  const double ts = firstKey.time_s;
  const double te = lastKey.time_s;
  const int behavior = t < ts ? pre : post;
  switch (behavior) {
    case BEHAVIOR_RESET:
      return 0.0;
    case BEHAVIOR_LINEAR:
      if (t < ts)
        return firstKey.value + (t - ts) * tangentOf(keys, 0, Side::Out) / (keys[1].time_s - ts);
      return lastKey.value +
             (t - te) * tangentOf(keys, n - 1, Side::In) / (te - keys[n - 2].time_s);
    case BEHAVIOR_REPEAT:
    case BEHAVIOR_OSCILLATE:
    case BEHAVIOR_OFFSET_REPEAT: {
      const double length = te - ts;
      if (!(length > 0)) return t < ts ? firstKey.value : lastKey.value;
      double cycle = std::floor((t - ts) / length);
      double mapped = std::clamp(t - cycle * length, ts, te);
      if (behavior == BEHAVIOR_OSCILLATE && std::fmod(std::fabs(cycle), 2.0) == 1.0) {
        mapped = ts + te - mapped;
      }
      if (behavior == BEHAVIOR_OFFSET_REPEAT) offset = cycle * (lastKey.value - firstKey.value);
      t = mapped;
      return std::nullopt;
    }
    default:
      return t < ts ? firstKey.value : lastKey.value;  // constant
  }
}

[[gnu::always_inline]] inline double Envelope::valueWithin(double t, double offset) const {
  // The span (k-1, k] holding t; at a key's own time, its value.
  size_t k = keyAtOrAfter(t);
  if (k >= keys.size()) k = keys.size() - 1;
  if (keys[k].time_s == t || k == 0) return keys[k].value + offset;
  return spanValue(k, t) + offset;
}

[[gnu::always_inline]] inline double Envelope::spanValue(size_t k, double t) const {
  const Key &a = keys[k - 1];
  const Key &b = keys[k];
  double span = b.time_s - a.time_s;
  double u = (t - a.time_s) / span;
  switch (b.shape) {
    case SHAPE_LINEAR:
      return a.value + u * (b.value - a.value);
    case SHAPE_STEPPED:
      return a.value;
    case SHAPE_BEZIER_2D: {
      double x1, y1;
      if (a.shape == SHAPE_BEZIER_2D) {
        x1 = a.time_s + a.p[2];
        y1 = a.value + a.p[3];
      } else {
        x1 = a.time_s + span / 3;
        y1 = a.value + tangentOf(keys, k - 1, Side::Out) / 3;
      }
      double x2 = b.time_s + b.p[0];
      double y2 = b.value + b.p[1];
      // The curve's time runs from a's time to b's; bisection finds where it
      // passes t. 60 halvings take the parameter below double resolution.
      double s = bisectBezier(t, a.time_s, x1, x2, b.time_s);
      return bezier(s, a.value, y1, y2, b.value);
    }
    default:
      return hermite(u, a.value, b.value, tangentOf(keys, k - 1, Side::Out),
                     tangentOf(keys, k, Side::In));
  }
}

}  // namespace hostsim
