// Heading, pitch and bank from axis vectors, white-box.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "hostsim/scene/world_angles.h"
#include "motion/angles_from_axes.h"

namespace {

using Vec = std::array<double, 3>;
struct Axes {
  Vec right, up, forward;
};

constexpr double kPi = 3.141592653589793;
constexpr double kThreshold = 1.9073486328125e-06;  // 2^-19

// The columns of Ry(h) Rx(p) Rz(b), written out.
Axes axesOf(double h, double p, double b) {
  double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
  double cb = std::cos(b), sb = std::sin(b);
  return {{ch * cb + sh * sp * sb, cp * sb, -sh * cb + ch * sp * sb},
          {-ch * sb + sh * sp * cb, cp * cb, sh * sb + ch * sp * cb},
          {sh * cp, -sp, ch * cp}};
}

Vec anglesOf(const Axes &axes) {
  Vec hpb;
  anglesFromAxes(axes.right.data(), axes.up.data(), axes.forward.data(), hpb.data());
  return hpb;
}

Vec scaled(const Vec &v, double k) {
  return {v[0] * k, v[1] * k, v[2] * k};
}

Vec snapped(const Vec &v) {
  return {std::round(v[0]) + 0.0, std::round(v[1]) + 0.0, std::round(v[2]) + 0.0};
}

// Angles are not unique at the poles, so results are compared by the axes they give.
void expectSameAxes(const Axes &expected, const Vec &hpb, double tolerance) {
  Axes got = axesOf(hpb[0], hpb[1], hpb[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got.right[i], expected.right[i], tolerance) << "right " << i;
    EXPECT_NEAR(got.up[i], expected.up[i], tolerance) << "up " << i;
    EXPECT_NEAR(got.forward[i], expected.forward[i], tolerance) << "forward " << i;
  }
}

double wrapped(double angle) {
  return std::atan2(std::sin(angle), std::cos(angle));
}

TEST(AnglesFromAxes, IdentityAxesGiveZeroAngles) {
  Vec hpb = anglesOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(hpb, (Vec{0, 0, 0}));
}

TEST(AnglesFromAxes, SeededRandomOrientationsComeBack) {
  std::mt19937 random(20240117);
  std::uniform_real_distribution<double> turn(-kPi, kPi);
  std::uniform_real_distribution<double> tilt(-kPi / 2 + 1e-3, kPi / 2 - 1e-3);
  for (int i = 0; i < 2000; ++i) {
    double h = turn(random), p = tilt(random), b = turn(random);
    SCOPED_TRACE(::testing::Message() << "h " << h << " p " << p << " b " << b);
    Vec hpb = anglesOf(axesOf(h, p, b));
    // Away from the poles the angles are unique, so they come back themselves.
    EXPECT_NEAR(wrapped(hpb[0] - h), 0.0, 1e-12);
    EXPECT_NEAR(hpb[1], p, 1e-12);
    EXPECT_NEAR(wrapped(hpb[2] - b), 0.0, 1e-12);
    expectSameAxes(axesOf(h, p, b), hpb, 1e-12);
  }
}

TEST(AnglesFromAxes, EveryMultipleOfNinetyDegreesAsComputedAndSnapped) {
  for (int h = -2; h <= 2; ++h) {
    for (int p = -2; p <= 2; ++p) {
      for (int b = -2; b <= 2; ++b) {
        SCOPED_TRACE(::testing::Message() << h * 90 << " " << p * 90 << " " << b * 90);
        Axes computed = axesOf(h * kPi / 2, p * kPi / 2, b * kPi / 2);
        Axes exact{snapped(computed.right), snapped(computed.up), snapped(computed.forward)};
        Vec fromComputed = anglesOf(computed);
        Vec fromExact = anglesOf(exact);
        expectSameAxes(exact, fromComputed, 1e-12);
        expectSameAxes(exact, fromExact, 1e-12);
        for (double angle : fromExact) {
          EXPECT_GE(angle, -kPi);
          EXPECT_LE(angle, kPi);
        }
        if (std::abs(p) == 1) {
          // Straight up or down: heading folds into bank.
          EXPECT_EQ(fromExact[0], 0.0);
          EXPECT_EQ(fromExact[1], p * kPi / 2);
        }
      }
    }
  }
}

TEST(AnglesFromAxes, AtThePolesBankTakesUpHeading) {
  struct Case {
    double pitch;  // exactly up or down
    double h, b;
    double bank;  // expected
  };
  // clang-format off
  const Case cases[] = {
      {+kPi / 2, 0.3, 1.0, 1.0 - 0.3},  {+kPi / 2, -2.0, 2.5, wrapped(2.5 + 2.0)},
      {+kPi / 2, 1.2, 0.0, -1.2},       {-kPi / 2, 0.3, 1.0, 1.0 + 0.3},
      {-kPi / 2, 2.0, 2.5, wrapped(4.5)}, {-kPi / 2, -1.2, 0.0, -1.2},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " h " << c.h << " b " << c.b);
    // The pole itself: sin and cos of the pitch exactly +-1 and 0.
    double sp = c.pitch > 0 ? 1.0 : -1.0;
    double ch = std::cos(c.h), sh = std::sin(c.h), cb = std::cos(c.b), sb = std::sin(c.b);
    Axes axes{{ch * cb + sh * sp * sb, 0.0, -sh * cb + ch * sp * sb},
              {-ch * sb + sh * sp * cb, 0.0, sh * sb + ch * sp * cb},
              {0.0, -sp, 0.0}};
    Vec hpb = anglesOf(axes);
    EXPECT_EQ(hpb[0], 0.0);
    EXPECT_EQ(hpb[1], c.pitch);
    EXPECT_NEAR(hpb[2], c.bank, 1e-12);
  }
}

TEST(AnglesFromAxes, ThresholdTwoToMinusNineteenIsStillDegenerate) {
  const double above = std::nextafter(kThreshold, 1.0);
  struct Case {
    const char *name;
    Vec forward;
    double heading;
  };
  // Right and up of a pitch straight down; only forward's tilt changes.
  // clang-format off
  const Case cases[] = {
      {"cy 0", {0, -1, 0}, 0.0},
      {"cy 2^-19 along x", {kThreshold, -1, 0}, 0.0},
      {"cy 2^-19 along -x", {-kThreshold, -1, 0}, 0.0},
      {"cy just above along x", {above, -1, 0}, kPi / 2},
      {"cy just above along -x", {-above, -1, 0}, -kPi / 2},
      {"cy 2^-19 along -z", {0, -1, -kThreshold}, 0.0},
      {"cy just above along -z", {0, -1, -above}, kPi},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Vec hpb = anglesOf({{0.6, 0, 0.8}, {-0.8, 0, 0.6}, c.forward});
    EXPECT_EQ(hpb[0], c.heading);
    EXPECT_NEAR(hpb[1], kPi / 2, 1e-5);
    // The degenerate branch reads bank from right.x and up.x, the other from right.y and up.y.
    EXPECT_EQ(hpb[2], c.heading == 0.0 ? std::atan2(0.8, 0.6) : 0.0);
  }
}

TEST(AnglesFromAxes, ScaledAxesGiveTheSameAngles) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> turn(-3.0, 3.0);
  std::uniform_real_distribution<double> tilt(-1.5, 1.5);
  for (int i = 0; i < 200; ++i) {
    Axes axes = axesOf(turn(random), tilt(random), turn(random));
    Vec reference = anglesOf(axes);
    for (double k : {0.25, 2.0, 1e-3, 3.7, 1e6}) {
      SCOPED_TRACE(::testing::Message() << "case " << i << " factor " << k);
      Vec hpb = anglesOf({scaled(axes.right, k), scaled(axes.up, k), scaled(axes.forward, k)});
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(hpb[a], reference[a], 1e-12);
    }
  }
  // Only the threshold sees the scale: shrunk far enough, any tilt counts as a pole.
  Axes axes = axesOf(0.7, 0.2, 0.1);
  double k = 1.0 / (1 << 30);
  Vec hpb = anglesOf({scaled(axes.right, k), scaled(axes.up, k), scaled(axes.forward, k)});
  EXPECT_EQ(hpb[0], 0.0);
}

// The stand-in host reads world angles with its own code (plots show the
// source channels the module reads): on the same axes, scaled or at the
// poles, both give the same bits.
TEST(AnglesFromAxes, TheStandInHostReadsTheSameAnglesBitForBit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> turn(-kPi, kPi), pitch(-kPi / 2, kPi / 2);
  std::uniform_real_distribution<double> scale(0.01, 100.0), nearPole(-3e-6, 3e-6);
  for (int k = 0; k < 5000; ++k) {
    double p = k % 5 == 0 ? kPi / 2 + nearPole(random) : pitch(random);
    Axes axes = axesOf(turn(random), p, turn(random));
    if (k % 3 == 0) {
      axes = {scaled(axes.right, scale(random)), scaled(axes.up, scale(random)),
              scaled(axes.forward, scale(random))};
    }
    Vec module = anglesOf(axes);
    Vec host = hostsim::headingPitchBank(axes.right, axes.up, axes.forward);
    ASSERT_EQ(std::memcmp(module.data(), host.data(), sizeof module), 0)
        << k << ": " << module[0] << " " << module[1] << " " << module[2] << " against " << host[0]
        << " " << host[1] << " " << host[2];
  }
}

}  // namespace
