#include "hostsim/scene/transform.h"

#include <cmath>

namespace hostsim {

Transform Transform::rotation(double heading, double pitch, double bank) {
  const double ch = std::cos(heading), sh = std::sin(heading);
  const double cp = std::cos(pitch), sp = std::sin(pitch);
  const double cb = std::cos(bank), sb = std::sin(bank);
  Transform ry, rx, rz;
  // Positive heading turns +Z toward +X.
  ry.linear[0][0] = ch;
  ry.linear[0][2] = sh;
  ry.linear[2][0] = -sh;
  ry.linear[2][2] = ch;
  // Positive pitch turns +Z toward -Y (the nose goes down).
  rx.linear[1][1] = cp;
  rx.linear[1][2] = -sp;
  rx.linear[2][1] = sp;
  rx.linear[2][2] = cp;
  // Positive bank turns +X toward +Y.
  rz.linear[0][0] = cb;
  rz.linear[0][1] = -sb;
  rz.linear[1][0] = sb;
  rz.linear[1][1] = cb;
  return ry * rx * rz;
}

Transform Transform::local(const Vec3 &position, const Vec3 &hpb, const Vec3 &scale,
                           const Vec3 &pivot) {
  Transform result = rotation(hpb[0], hpb[1], hpb[2]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) result.linear[r][c] *= scale[c];
  }
  // T(position) L T(-pivot) moves the pivot to the position.
  Vec3 movedPivot = result.apply({-pivot[0], -pivot[1], -pivot[2]});
  for (int r = 0; r < 3; ++r) result.translation[r] = movedPivot[r] + position[r];
  return result;
}

}  // namespace hostsim
