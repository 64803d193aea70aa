/*
 * Reads the angles by atan2, whose ratios cancel a common positive scale.
 */
#include "hostsim/scene/world_angles.h"

#include <cmath>

namespace hostsim {

namespace {

constexpr double kLevelLimit = 1.0 / 524288.0;  // 2^-19

}  // namespace

Vec3 headingPitchBank(const Vec3 &right, const Vec3 &up, const Vec3 &forward) {
  const double level = std::sqrt(forward[2] * forward[2] + forward[0] * forward[0]);
  const double pitch = std::atan2(-forward[1], level);
  if (level > kLevelLimit) {
    return {std::atan2(forward[0], forward[2]), pitch, std::atan2(right[1], up[1])};
  }
  // Heading 0 leaves right.x = cos b and up.x = -sin b, whatever the pitch.
  return {0.0, pitch, std::atan2(-up[0], right[0])};
}

}  // namespace hostsim
