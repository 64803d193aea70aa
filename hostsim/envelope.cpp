// Channel evaluation: the value of a keyed channel at any time.
#include "hostsim/scene.h"

namespace hostsim {

double Envelope::valueAt(double t) const {
  if (keys.empty()) return 0.0;
  if (keys.size() == 1 || t <= keys.front().time_s) return keys.front().value;
  if (t >= keys.back().time_s) return keys.back().value;
  size_t k = 1;
  while (keys[k].time_s < t) ++k;
  const Key &a = keys[k - 1];
  const Key &b = keys[k];
  if (t == b.time_s) return b.value;
  if (b.shape == SHAPE_STEPPED) return a.value;
  double u = (t - a.time_s) / (b.time_s - a.time_s);
  return a.value + u * (b.value - a.value);
}

}  // namespace hostsim
