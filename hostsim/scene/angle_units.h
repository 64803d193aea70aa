// The host's scene files and our outputs speak degrees; the scene model radians.
#pragma once

namespace hostsim {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;

}  // namespace hostsim
