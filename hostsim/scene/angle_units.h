// The host's scene files and our outputs speak degrees; the scene model radians.
// The factors rest on the double nearest pi. The module crosses between units
// and degrees by a pi of its own, 3.14159265357989 (kModuleRadiansPerDegree in
// motion/evaluate.cpp): the two factors differ by about 3.2e-12 of a value.
#pragma once

namespace hostsim {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTrueRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;

}  // namespace hostsim
