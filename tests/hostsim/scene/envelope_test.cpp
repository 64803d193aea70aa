// Channel evaluation: each span shape and each behaviour outside the keys,
// against values worked out by hand, on small envelopes and on real scenes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "hostsim/files/scene_file.h"
#include "hostsim/scene/scene.h"
#include "tests/support/loaded_module.h"

namespace {

using hostsim::Envelope;
using hostsim::Key;

Key key(double time, double value, int shape, std::array<double, 6> p = {}) {
  Key k;
  k.time_s = time;
  k.value = value;
  k.shape = shape;
  k.p = p;
  return k;
}

Envelope envelope(std::vector<Key> keys, int pre = hostsim::BEHAVIOR_CONSTANT,
                  int post = hostsim::BEHAVIOR_CONSTANT) {
  Envelope e;
  e.keys = std::move(keys);
  e.pre = pre;
  e.post = post;
  return e;
}

struct ShapeCase {
  const char *what;
  Envelope envelope;
  double time;
  double expected;
};

TEST(Envelope, EachSpanShapeGivesTheHandWorkedValue) {
  using namespace hostsim;
  const ShapeCase cases[] = {
      {"no keys", envelope({}), 3.0, 0.0},
      {"one key, any time", envelope({key(1, 4, SHAPE_TCB)}), -7.0, 4.0},
      {"linear a quarter in", envelope({key(0, 0, SHAPE_LINEAR), key(1, 2, SHAPE_LINEAR)}), 0.25,
       0.5},
      {"stepped holds until the key", envelope({key(0, 0, SHAPE_TCB), key(1, 2, SHAPE_STEPPED)}),
       0.99, 0.0},
      {"stepped at the key", envelope({key(0, 0, SHAPE_TCB), key(1, 2, SHAPE_STEPPED)}), 1.0, 2.0},
      // h1..h4 at u = 1/2 are 1/2, 1/2, 1/8, -1/8: 1/2 + 2/8.
      {"hermite, stored tangents",
       envelope({key(0, 0, SHAPE_HERMITE, {0, 0, 0, 0, 2, 0}),
                 key(1, 1, SHAPE_HERMITE, {0, 0, 0, 0, 0, 0})}),
       0.5, 0.75},
      {"1D bezier as hermite",
       envelope({key(0, 0, SHAPE_BEZIER_1D, {0, 0, 0, 0, 2, 0}),
                 key(1, 1, SHAPE_BEZIER_1D, {0, 0, 0, 0, 0, 0})}),
       0.5, 0.75},
      // First key's OUT is b (v1 - v0) = 1, key 1's IN is 0: 1/2 + 1/8.
      {"TCB at mid-span",
       envelope({key(0, 0, SHAPE_TCB), key(1, 1, SHAPE_TCB), key(2, 0, SHAPE_TCB)}), 0.5, 0.625},
      // Tension 1/2 halves the first key's OUT: 1/2 + 0.5/8.
      {"TCB with tension",
       envelope({key(0, 0, SHAPE_TCB, {0.5, 0, 0, 0, 0, 0}), key(1, 1, SHAPE_TCB),
                 key(2, 0, SHAPE_TCB)}),
       0.5, 0.5625},
      // Handles at a third along the chord: the curve is the chord.
      {"2D bezier on its chord",
       envelope({key(0, 0, SHAPE_BEZIER_2D, {0, 0, 1.0 / 3, 1.0 / 3, 0, 0}),
                 key(1, 1, SHAPE_BEZIER_2D, {-1.0 / 3, -1.0 / 3, 0, 0, 0, 0})}),
       0.3, 0.3},
      // Flat handles half a span long: at s = 1/4 the curve is at
      // (1.5 s (1-s) + s^3, 3 s^2 - 2 s^3) = (0.296875, 0.15625).
      {"2D bezier, flat handles",
       envelope({key(0, 0, SHAPE_BEZIER_2D, {0, 0, 0.5, 0, 0, 0}),
                 key(1, 1, SHAPE_BEZIER_2D, {-0.5, 0, 0, 0, 0, 0})}),
       0.296875, 0.15625},
      // A TCB key before a 2D span lends (span/3, OUT/3) = (1/3, 1/3): the chord again.
      {"2D bezier after a TCB key",
       envelope(
           {key(0, 0, SHAPE_TCB), key(1, 1, SHAPE_BEZIER_2D, {-1.0 / 3, -1.0 / 3, 0, 0, 0, 0})}),
       0.3, 0.3},
  };
  for (const ShapeCase &c : cases) {
    EXPECT_NEAR(c.envelope.valueAt(c.time), c.expected, 1e-9) << c.what;
  }
}

TEST(Envelope, LinearBehaviourExtendsTheEndSlopes) {
  using namespace hostsim;
  Envelope e = envelope({key(0, 0, SHAPE_LINEAR), key(1, 2, SHAPE_LINEAR), key(3, 0, SHAPE_LINEAR)},
                        BEHAVIOR_LINEAR, BEHAVIOR_LINEAR);
  EXPECT_NEAR(e.valueAt(-1), -2.0, 1e-12);  // slope 2 before
  EXPECT_NEAR(e.valueAt(5), -2.0, 1e-12);   // slope -1 after
}

// The real scenes' X channel: keys 0, v1, v2 at 0, 2/3 and 1.3 s, all TCB;
// pre constant, post as the file's name says.
struct BehaviourCase {
  const char *file;
  double time;
  double expected;
};

TEST(Envelope, EachBehaviourMatchesHandValuesOutsideTheKeys) {
  const double v1 = 2.1381859973436792;
  const double v2 = -1.6381832361221313;
  const double t1 = 2.0 / 3, t2 = 1.3;
  const double delta = v2;  // last minus first
  // Mid-span of the first span: 1/2 v1 + (OUT0 - IN1) / 8, OUT0 = v1 (first
  // key), IN1 = t1 / t2 (v2 - 0).
  const double mid = 0.5 * v1 + (v1 - t1 / t2 * v2) / 8;
  // After the last key, the slope of IN2 = v2 - v1 over the last span.
  const double slope = (v2 - v1) / (t2 - t1);
  const BehaviourCase cases[] = {
      {"move_x_post_reset.lws", 1.5, 0.0},
      {"move_x_post_reset.lws", 4.0, 0.0},
      {"move_x_post_constant.lws", 1.5, v2},
      {"move_x_post_constant.lws", 4.0, v2},
      {"move_x_post_constant.lws", -1.0, 0.0},  // pre constant: the first key
      {"move_x_post_repeat.lws", t2 + t1, v1},
      {"move_x_post_repeat.lws", 2 * t2, 0.0},
      {"move_x_post_repeat.lws", 2 * t2 + t1 / 2, mid},
      {"move_x_post_offset_repeat.lws", t2 + t1, v1 + delta},
      {"move_x_post_offset_repeat.lws", 2 * t2 + t1 / 2, mid + 2 * delta},
      {"move_x_post_offset_repeat.lws", 3 * t2, 3 * delta},
      {"move_x_post_linear.lws", 2.0, v2 + 0.7 * slope},
      {"move_x_post_linear.lws", 4.0, v2 + 2.7 * slope},
  };
  for (const BehaviourCase &c : cases) {
    hostsim::SceneRead read = hostsim::readSceneFile(testing_support::testScene(c.file));
    const Envelope &x = read.scene.items().front().channels[hostsim::CH_X];
    EXPECT_NEAR(x.valueAt(c.time), c.expected, 1e-9) << c.file << " at " << c.time;
  }
}

TEST(Envelope, OffsetRepeatBeforeAndOscillateAfter) {
  // Y: keys 0, 0, v2 at 0, 1 and 1.7 s, TCB; pre offset repeat, post oscillate.
  hostsim::SceneRead read =
      hostsim::readSceneFile(testing_support::testScene("move_y_pre_ofrep_post_osc.lws"));
  const Envelope &y = read.scene.items().front().channels[hostsim::CH_Y];
  const double v2 = 0.98909872770309448;
  const double length = 1.7;
  // Mid-span of the second span: 1/2 v2 + (OUT1 - IN2) / 8 with
  // OUT1 = 0.7 / 1.7 (v2 - 0) and IN2 = v2 (last key).
  const double mid = 0.5 * v2 + (0.7 / 1.7 * v2 - v2) / 8;
  const struct {
    double time, expected;
  } cases[] = {
      {1.35 - length, mid - v2},  // one cycle before: less one rise
      {1.0 - length, -v2},        // onto key 1
      {1.35 - 2 * length, mid - 2 * v2},
      {length + 0.35, mid},      // odd cycle: mirrored, 1.35 again
      {length + 0.7, 0.0},       // mirrored onto key 1
      {2 * length + 1.35, mid},  // even cycle: straight
      {3 * length + 0.35, mid},  // odd again
  };
  for (const auto &c : cases) EXPECT_NEAR(y.valueAt(c.time), c.expected, 1e-9) << c.time;
}

TEST(Envelope, TcbTangentsOfInteriorKeysMatchTheStoredOnes) {
  size_t checked = 0;
  for (const auto &entry : std::filesystem::directory_iterator(testing_support::testScene(""))) {
    if (entry.path().extension() != ".lws") continue;
    hostsim::SceneRead read = hostsim::readSceneFile(entry.path().generic_string());
    if (read.file.version() < 3) continue;  // older files store no tangents
    for (const hostsim::Item &item : read.scene.items()) {
      for (const Envelope &channel : item.channels) {
        for (size_t k = 1; k + 1 < channel.keys.size(); ++k) {
          const Key &stored = channel.keys[k];
          if (stored.shape != hostsim::SHAPE_TCB) continue;
          EXPECT_NEAR(channel.inTangent(k), stored.p[3], 1e-12) << entry.path() << " " << item.name;
          EXPECT_NEAR(channel.outTangent(k), stored.p[4], 1e-12)
              << entry.path() << " " << item.name;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0u);  // the scenes do hold interior TCB keys
}

// Bit for bit: a double's bytes, so that -0 and 0, and NaN payloads, differ.
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

double bezierCoordinate(double s, double p0, double p1, double p2, double p3) {
  double r = 1 - s;
  return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// A 2D Bezier span as one halving at a time works it out: the plain form of
// what the envelope computes.
double plainBezierSpan(const Key &a, const Key &b, double t) {
  double x1 = a.time_s + a.p[2], y1 = a.value + a.p[3];
  double x2 = b.time_s + b.p[0], y2 = b.value + b.p[1];
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    double mid = 0.5 * (lo + hi);
    if (bezierCoordinate(mid, a.time_s, x1, x2, b.time_s) < t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return bezierCoordinate(0.5 * (lo + hi), a.value, y1, y2, b.value);
}

// Random spans, their handles reaching inside the span, past its ends (the
// curve's time then turns back) and to either side, asked about at random
// times, at the ends and a hair inside them.
TEST(Envelope, BezierSpansGiveThePlainBisectionsBits) {
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int compared = 0;
  for (int n = 0; n < 2000; ++n) {
    double t0 = 10 * unit(random), length = std::ldexp(1.0 + unit(random), -(n % 20));
    double reach = n % 3 == 0 ? 2.0 : 0.6;  // a third of the spans overshoot
    Key a = key(t0, 5 * unit(random), hostsim::SHAPE_BEZIER_2D,
                {0, 0, reach * length * (0.5 + 0.5 * unit(random)), 3 * unit(random), 0, 0});
    Key b = key(t0 + length, 5 * unit(random), hostsim::SHAPE_BEZIER_2D,
                {-reach * length * (0.5 + 0.5 * unit(random)), 3 * unit(random), 0, 0, 0, 0});
    Envelope e = envelope({a, b});
    std::vector<double> times = {std::nextafter(a.time_s, b.time_s),
                                 std::nextafter(b.time_s, a.time_s)};
    for (int k = 0; k < 8; ++k) times.push_back(t0 + length * (0.5 + 0.5 * unit(random)));
    for (double t : times) {
      if (!(t > a.time_s && t < b.time_s)) continue;
      ASSERT_TRUE(sameBits(e.valueAt(t), plainBezierSpan(a, b, t))) << "span " << n << " at " << t;
      ++compared;
    }
  }
  EXPECT_GT(compared, 15000);
}

// An envelope remembers the span it last found; whatever it was asked before,
// it gives what a copy of it asked afresh gives, for every shape and
// behaviour, times inside and outside the keys, in order and out of it.
TEST(Envelope, AnswersDoNotDependOnWhatWasAskedBefore) {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int shapes[] = {hostsim::SHAPE_TCB,    hostsim::SHAPE_HERMITE, hostsim::SHAPE_BEZIER_1D,
                        hostsim::SHAPE_LINEAR, hostsim::SHAPE_STEPPED, hostsim::SHAPE_BEZIER_2D};
  for (int n = 0; n < 300; ++n) {
    std::vector<Key> keys;
    double t = unit(random);
    for (int k = 0, count = 2 + n % 9; k < count; ++k) {
      t += 0.01 + unit(random);
      keys.push_back(key(t, 4 * unit(random) - 2, shapes[random() % 6],
                         {unit(random) - 0.5, unit(random) - 0.5, 0.2 * unit(random),
                          unit(random) - 0.5, unit(random) - 0.5, 0}));
    }
    Envelope e = envelope(keys, static_cast<int>(random() % 6), static_cast<int>(random() % 6));
    double first = keys.front().time_s, last = keys.back().time_s;
    std::vector<double> times;
    for (const Key &k : keys) times.push_back(k.time_s);
    for (int k = 0; k < 40; ++k) times.push_back(first + (last - first) * (3 * unit(random) - 1));
    for (double step = first - 1; step < last + 1; step += (last - first) / 50) {
      times.push_back(step);
    }
    for (double time : times) {
      Envelope fresh = e;
      ASSERT_TRUE(sameBits(e.valueAt(time), fresh.valueAt(time)))
          << "envelope " << n << " at " << time;
    }
  }
}

}  // namespace
