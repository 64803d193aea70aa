#include "tools/export/scene_samples.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/commands.h"
#include "tools/session/progress.h"
#include "tools/session/scoped_evaluation.h"

namespace tools {

namespace {

// How far the motion halfway between two frames may stand off the line
// between them (units, radians, scale factors) before the span is searched for
// a jump, and the width of a frame the search narrows a jump to.
constexpr double kOffLine = 1e-4;
constexpr double kJumpWidth = 1e-6;
// The width of a frame a bend is found to, and how far to either side of it
// the motion must stand nearer the chord for it to be a bend.
constexpr double kBendWidth = 1e-6;
constexpr double kBendSide = 1e-3;

double change(const hostsim::LocalMotion &a, const hostsim::LocalMotion &b) {
  double most = 0;
  for (int c = 0; c < 3; ++c) {
    most = std::max({most, std::fabs(a.position[c] - b.position[c]),
                     std::fabs(a.rotation[c] - b.rotation[c]), std::fabs(a.scale[c] - b.scale[c])});
  }
  return most;
}

double offLine(const hostsim::LocalMotion &a, const hostsim::LocalMotion &middle,
               const hostsim::LocalMotion &b) {
  double most = 0;
  for (int c = 0; c < 3; ++c) {
    most = std::max({most, std::fabs(middle.position[c] - (a.position[c] + b.position[c]) / 2),
                     std::fabs(middle.rotation[c] - (a.rotation[c] + b.rotation[c]) / 2),
                     std::fabs(middle.scale[c] - (a.scale[c] + b.scale[c]) / 2)});
  }
  return most;
}

// How far v stands off the chord from (from, start) to (to, end) at `x`.
double offChord(double from, const hostsim::LocalMotion &start, double to,
                const hostsim::LocalMotion &end, double x, const hostsim::LocalMotion &v) {
  const double s = (x - from) / (to - from);
  double most = 0;
  for (int c = 0; c < 3; ++c) {
    auto off = [&](const hostsim::Vec3 &a, const hostsim::Vec3 &b, const hostsim::Vec3 &at) {
      return std::fabs(at[c] - (a[c] + (b[c] - a[c]) * s));
    };
    most = std::max({most, off(start.position, end.position, v.position),
                     off(start.rotation, end.rotation, v.rotation),
                     off(start.scale, end.scale, v.scale)});
  }
  return most;
}

class BreakFinder {
 public:
  BreakFinder(hostsim::Motion &motion, double framesPerSecond)
      : motion_(motion), framesPerSecond_(framesPerSecond) {}

  // The jump or bend between frames `from` and `to`, whose middle is
  // `middle`, if any.
  bool find(ItemId item, double from, double to, const hostsim::LocalMotion &start,
            const hostsim::LocalMotion &middle, const hostsim::LocalMotion &end,
            MotionBreak &found) {
    const double off = offLine(start, middle, end);
    if (!(off > kOffLine)) return false;
    return jump(item, from, to, start, middle, end, off, found) ||
           bend(item, from, to, start, middle, end, off, found);
  }

 private:
  // A step stands off the line by half its height however narrow the span,
  // a smooth curve by a quarter as much at each halving: halving towards the
  // larger change narrows a step to a millionth of the frame.
  bool jump(ItemId item, double from, double to, const hostsim::LocalMotion &start,
            const hostsim::LocalMotion &middle, const hostsim::LocalMotion &end, double off,
            MotionBreak &found) {
    double a = from, b = to;
    hostsim::LocalMotion va = start, vb = end, vm = middle;
    while (true) {
      if (!(offLine(va, vm, vb) > off / 2)) return false;
      double m = (a + b) / 2;
      if (change(va, vm) >= change(vm, vb)) {
        b = m;
        vb = vm;
      } else {
        a = m;
        va = vm;
      }
      if (b - a <= kJumpWidth * (to - from)) break;
      vm = at(item, (a + b) / 2);
    }
    if (!(change(va, vb) > off / 2)) return false;
    found.jump = true;
    found.beforeFrame = a;
    found.atFrame = b;
    found.before = va;
    found.at = vb;
    found.atNextFrame = b == to;
    return true;
  }

  // A bend (the motion turns at a point: a key, or the end of a behaviour,
  // between frames) leaves one half of the span straight where a smooth curve
  // bends both alike. The bend is where the motion stands farthest off the
  // chord of the span, sharply: a little to either side it stands off by a
  // part of the span's width less, where a smooth curve's top is flat.
  bool bend(ItemId item, double from, double to, const hostsim::LocalMotion &start,
            const hostsim::LocalMotion &middle, const hostsim::LocalMotion &end, double off,
            MotionBreak &found) {
    const double m = (from + to) / 2;
    const double left = offLine(start, at(item, (from + m) / 2), middle);
    const double right = offLine(middle, at(item, (m + to) / 2), end);
    const double larger = std::max(left, right), smaller = std::min(left, right);
    if (!(larger > 3 * smaller || larger < off / 8)) return false;
    auto offAt = [&](double x, hostsim::LocalMotion &v) {
      v = at(item, x);
      return offChord(from, start, to, end, x, v);
    };
    // Golden-section search for the farthest point.
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = from, b = to;
    double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
    hostsim::LocalMotion v1, v2;
    double f1 = offAt(x1, v1), f2 = offAt(x2, v2);
    while (b - a > kBendWidth * (to - from)) {
      if (f1 >= f2) {
        b = x2;
        x2 = x1;
        f2 = f1;
        v2 = v1;
        x1 = b - golden * (b - a);
        f1 = offAt(x1, v1);
      } else {
        a = x1;
        x1 = x2;
        f1 = f2;
        v1 = v2;
        x2 = a + golden * (b - a);
        f2 = offAt(x2, v2);
      }
    }
    const double x = f1 >= f2 ? x1 : x2;
    const hostsim::LocalMotion v = f1 >= f2 ? v1 : v2;
    const double top = std::max(f1, f2);
    const double step = kBendSide * (to - from);
    hostsim::LocalMotion side;
    double beside =
        std::max(offAt(std::max(from, x - step), side), offAt(std::min(to, x + step), side));
    if (!(top - beside > kBendSide * top / 4)) return false;
    found.jump = false;
    found.beforeFrame = found.atFrame = x;
    found.before = found.at = v;
    found.atNextFrame = false;
    return true;
  }

  hostsim::LocalMotion at(ItemId item, double frame) {
    return motion_.finalMotion(item, frame / framesPerSecond_);
  }

  hostsim::Motion &motion_;
  double framesPerSecond_;
};

}  // namespace

size_t itemsPerBlock(long long frames) {
  // Twice the frames (the frames and the points between them) of LocalMotion:
  // small beside the keys of a large scene, large enough that evaluating a
  // block's sources again for the next block costs little.
  constexpr size_t kBlockBytes = 4u << 20;
  size_t perItem = 2 * static_cast<size_t>(std::max(frames, 1LL)) * sizeof(hostsim::LocalMotion);
  return std::max<size_t>(1, kBlockBytes / perItem);
}

SceneSamples sampleItems(SceneSession &session, const FrameRange &range, size_t first,
                         size_t count) {
  std::vector<ItemId> items;
  const std::vector<hostsim::Item> &all = session.scene().items();
  for (size_t i = first; i < first + count && i < all.size(); ++i) items.push_back(all[i].id);
  return sampleItems(session, range, items);
}

SceneSamples sampleItems(SceneSession &session, const FrameRange &range,
                         const std::vector<ItemId> &items) {
  SceneSamples samples;
  samples.range = range;
  samples.framesPerSecond = session.scene().framesPerSecond;
  samples.items = items;
  const long long frames = range.count();
  const long long itemFrames = frames * static_cast<long long>(samples.items.size());
  // The host logs every call for tests; sampling keeps no log.
  session.host().services.logCalls = false;
  Progress progress("sampling: item-frame", itemFrames);
  long long done = 0;
  const size_t n = samples.items.size();
  samples.motion.assign(n, std::vector<hostsim::LocalMotion>(static_cast<size_t>(frames)));
  samples.breaks.assign(n, {});
  // The points halfway between frames, found with the frames.
  std::vector<std::vector<hostsim::LocalMotion>> middles(
      n, std::vector<hostsim::LocalMotion>(static_cast<size_t>(std::max(frames - 1, 0LL))));
  hostsim::Motion &motion = session.host().motion;
  const double half = range.step / 2.0;
  askInEvaluations(motion, n, frames, framesPerEvaluation(2 * n), [&](size_t i, long long f) {
    samples.motion[i][static_cast<size_t>(f)] =
        motion.finalMotion(samples.items[i], samples.timeOf(f));
    if (f + 1 < frames) {
      middles[i][static_cast<size_t>(f)] =
          motion.finalMotion(samples.items[i], (range.frame(f) + half) / samples.framesPerSecond);
    }
    if ((++done & 4095) == 0) progress.update(done);
  });
  // Span by span, every item in one evaluation: the items a jump passes
  // along a chain are searched at the same times, and each link is worked out
  // once at each of them.
  BreakFinder finder(motion, samples.framesPerSecond);
  for (long long f = 0; f + 1 < frames; ++f) {
    hostsim::Motion::Evaluation evaluation(motion);
    for (size_t i = 0; i < n; ++i) {
      const std::vector<hostsim::LocalMotion> &m = samples.motion[i];
      MotionBreak found;
      found.after = f;
      size_t k = static_cast<size_t>(f);
      if (finder.find(samples.items[i], range.frame(f), range.frame(f + 1), m[k], middles[i][k],
                      m[k + 1], found)) {
        samples.breaks[i].push_back(found);
      }
    }
  }
  progress.update(itemFrames);
  return samples;
}

void refuseTooManyItemFrames(size_t items, const FrameRange &range) {
  const long long itemFrames = range.count() * static_cast<long long>(items);
  if (itemFrames > kMaxItemFrames) {
    throw CommandError(std::to_string(items) + " items over " + std::to_string(range.count()) +
                       " frames are more than " + std::to_string(kMaxItemFrames) +
                       " item-frames; give a shorter --frames range or a larger step");
  }
}

SceneSamples sampleScene(SceneSession &session, const FrameRange &range) {
  const size_t items = session.scene().items().size();
  refuseTooManyItemFrames(items, range);
  return sampleItems(session, range, 0, items);
}

}  // namespace tools
