// Affine transforms of the scene: a 3x3 linear part and a translation, acting
// on column vectors. Left-handed: +X right, +Y up, +Z forward.
#pragma once

#include "hostsim/scene/scene.h"

namespace hostsim {

struct Transform {
  double linear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // [row][column]
  Vec3 translation{0, 0, 0};

  static Transform identity() { return {}; }
  // Ry(heading) Rx(pitch) Rz(bank): bank first, then pitch, then heading.
  static Transform rotation(double heading, double pitch, double bank);
  // An item's local transform: T(position) R S T(-pivot).
  static Transform local(const Vec3 &position, const Vec3 &hpb, const Vec3 &scale,
                         const Vec3 &pivot);

  // Column c of the linear part: where the local axis c points, scaled.
  Vec3 column(int c) const { return {linear[0][c], linear[1][c], linear[2][c]}; }
  Vec3 apply(const Vec3 &point) const;
  // This transform after `inner`: (this * inner)(p) = this(inner(p)).
  Transform operator*(const Transform &inner) const;
};

}  // namespace hostsim
