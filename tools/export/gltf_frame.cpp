/*
 * Turns the host's positions, heading-pitch-bank angles, scales and whole transforms into their
 * X-mirrored glTF counterparts, in pure functions that share no state.
 */
#include "tools/export/gltf_frame.h"

#include <cmath>

namespace tools::gltf {

namespace {

// Hamilton product a b: the rotation b first, then a.
Quaternion multiply(const Quaternion &a, const Quaternion &b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quaternion aboutAxis(int axis, double angle) {
  Quaternion q{0, 0, 0, std::cos(angle / 2)};
  q[axis] = std::sin(angle / 2);
  return q;
}

}  // namespace

hostsim::Vec3 position(const hostsim::Vec3 &host) {
  return {0.0 - host[0], host[1], host[2]};  // 0 - x: no -0 for 0
}

Quaternion rotation(const hostsim::Vec3 &hpb) {
  // Read right to left: bank turns first, then pitch, then heading.
  return multiply(multiply(aboutAxis(1, -hpb[0]), aboutAxis(0, hpb[1])), aboutAxis(2, -hpb[2]));
}

hostsim::Vec3 scale(const hostsim::Vec3 &host) {
  return host;
}

std::array<double, 16> matrix(const hostsim::Transform &host) {
  const double mirror[3] = {-1, 1, 1};
  std::array<double, 16> m{};
  for (int c = 0; c < 3; ++c) {
    // An entry changes sign only where exactly one of r and c is 0, and it lands at c * 4 + r
    // because glTF stores columns: row 0, column 2 goes negated to m[8].
    for (int r = 0; r < 3; ++r) m[c * 4 + r] = mirror[r] * host.linear[r][c] * mirror[c];
  }
  for (int r = 0; r < 3; ++r) m[12 + r] = mirror[r] * host.translation[r];
  m[15] = 1;
  return m;
}

}  // namespace tools::gltf
