// Affine transforms of the scene: a 3x3 linear part and a translation, acting
// on column vectors. Left-handed: +X right, +Y up, +Z forward. The products
// are inline: a parent walk composes one per link.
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
  Vec3 apply(const Vec3 &point) const {
    Vec3 out;
    for (int r = 0; r < 3; ++r) {
      out[r] = linear[r][0] * point[0] + linear[r][1] * point[1] + linear[r][2] * point[2] +
               translation[r];
    }
    return out;
  }
  // This transform after `inner`: (this * inner)(p) = this(inner(p)).
  Transform operator*(const Transform &inner) const {
    Transform out;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        out.linear[r][c] = linear[r][0] * inner.linear[0][c] + linear[r][1] * inner.linear[1][c] +
                           linear[r][2] * inner.linear[2][c];
      }
    }
    out.translation = apply(inner.translation);
    return out;
  }
};

}  // namespace hostsim
