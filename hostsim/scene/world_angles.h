// Heading, pitch and bank from an item's world axes, by the stand-in host's own
// rotation order: the axes are the columns of Ry(heading) Rx(pitch) Rz(bank)
// (transform.h), so
//   forward = (sin h cos p, -sin p, cos h cos p),  right.y = cos p sin b,  up.y = cos p cos b
// and heading = atan2(F.x, F.z), pitch = atan2(-F.y, |(F.z, F.x)|),
// bank = atan2(R.y, U.y); angles in radians, heading and bank in [-pi, pi],
// pitch in [-pi/2, pi/2].
//
// The axes are taken as param answers them (scaled by the item and its
// parents, not normalised), as a module reads a source's world rotation; a
// non-uniform scale then bends bank as it does for the module.
//
// Where forward lies along +-Y (|(F.z, F.x)| at most 2^-19, where rounding has
// taken the heading), heading and bank turn about one axis: heading is 0 and
// the whole turn is bank, atan2(-U.x, R.x).
#pragma once

#include "hostsim/scene/scene.h"

namespace hostsim {

Vec3 headingPitchBank(const Vec3 &right, const Vec3 &up, const Vec3 &forward);

}  // namespace hostsim
