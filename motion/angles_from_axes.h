/* Heading, pitch and bank of an item from its right, up and forward axes.
 *
 * Euler angles from axis vectors, by the general method of Graphics Gems IV
 * ("Euler angle conversion", Ken Shoemake): one routine covers every axis order,
 * chosen by a small order code and two axis tables. Defined here, inline, as
 * evaluation runs it on every call with an active event.
 *
 * Units: the axes are world directions in any common length, not necessarily of
 * unit length; angles come out in radians, heading and bank in [-pi, pi], pitch
 * in [-pi/2, pi/2].
 *
 * Order code, from the lowest bit up:
 *   bit 0      frame       1 rotating axes: the first and third angle swap at the end
 *   bit 1      repetition  0 three different axes
 *   bit 2      parity      0 even: no sign change at the end
 *   bits 3-4   first axis  index into kFirstAxis
 * We use 17 = 0b10'0'0'1: rotating, no repetition, even, first axis Z. With the
 * tables that makes i = Z, j = X, k = Y, and the result inverts
 * M = Ry(heading) Rx(pitch) Rz(bank) whose columns are right, up and forward.
 *
 * Worked example: right (0, 0, -1), up (0, 1, 0), forward (1, 0, 0) is a quarter
 * turn of heading: cy = |(F.z, F.x)| = 1, heading atan2(F.x, F.z) = pi/2,
 * pitch atan2(-F.y, cy) = 0, bank atan2(R.y, U.y) = 0. */
#ifndef VESTROW_MOTION_ANGLES_FROM_AXES_H
#define VESTROW_MOTION_ANGLES_FROM_AXES_H

#include <math.h>

namespace angles_from_axes {

constexpr int kOrderHeadingPitchBank = 17;

constexpr int orderFrame(int code) {
  return code & 1;
}
constexpr int orderRepetition(int code) {
  return (code >> 1) & 1;
}
constexpr int orderParity(int code) {
  return (code >> 2) & 1;
}
constexpr int orderFirstAxis(int code) {
  return (code >> 3) & 3;
}

/* Axis n mod 3 for a two-bit index, and the axis after a (a = 0 to 3). */
constexpr int kFirstAxis[4] = {0, 1, 2, 0};
constexpr int kNextAxis[4] = {1, 2, 0, 1};

/* Below this cy the forward axis lies along +-Y and heading and bank share one
 * degree of freedom. 2^-19 is sixteen times the single-precision epsilon 2^-23. */
constexpr double kSingularCy = 1.0 / 524288.0;

static_assert(orderRepetition(kOrderHeadingPitchBank) == 0,
              "only orders of three different axes are handled");

}  // namespace angles_from_axes

/* The result is heading, pitch, bank in radians, inverting Ry(heading) Rx(pitch) Rz(bank). */
inline void anglesFromAxes(const double right[3], const double up[3], const double forward[3],
                           double hpb[3]) {
  using namespace angles_from_axes;
  constexpr int code = kOrderHeadingPitchBank;
  constexpr int parity = orderParity(code);
  constexpr int i = kFirstAxis[orderFirstAxis(code)];
  constexpr int j = kNextAxis[i + parity];
  constexpr int k = kNextAxis[i + 1 - parity];

  /* M[row][column]: the axes are its columns. Read in place, not copied: every
   * index below is a constant, so each use is one component of one axis. */
  const double *const columns[3] = {right, up, forward};
  auto m = [&columns](int row, int column) { return columns[column][row]; };

  double first, second, third;
  double cy = sqrt(m(i, i) * m(i, i) + m(j, i) * m(j, i));
  if (cy > kSingularCy) {
    first = atan2(m(k, j), m(k, k));
    second = atan2(-m(k, i), cy);
    third = atan2(m(j, i), m(i, i));
  } else {
    first = atan2(-m(j, k), m(j, j));
    second = atan2(-m(k, i), cy);
    third = 0.0;
  }
  if (parity) {
    first = -first;
    second = -second;
    third = -third;
  }
  if (orderFrame(code)) {
    double swap = first;
    first = third;
    third = swap;
  }
  hpb[0] = first;
  hpb[1] = second;
  hpb[2] = third;
}

#endif
