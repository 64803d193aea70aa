// Asking the stand-in host for many items over many frames as a host that
// evaluates its scene would: a stretch of frames at a time inside one
// hostsim::Motion::Evaluation, so that what handlers read of a driven item at a
// time is worked out once however many items read it. A chain of driven items
// then costs what its links cost, not the square of its length, as it would if
// every question were an evaluation of its own.
//
// Within a stretch the items are asked one after another, each over every
// frame of the stretch, so one item's instance, sources and keys stay in
// cache. A stretch is about as large as 16 MB of motion, whatever the count of
// items, so what an evaluation keeps (at most one final motion per item and
// frame of the stretch) stays bounded whatever the frame count.
//
// Without cycles among driven items the answers are those of one evaluation
// per question, bit for bit. In a cycle (A reads B, B reads A) what each item
// gives depends on which one an evaluation is asked about first
// (hostsim/evaluation/motion.h), so on the items asked and on where stretches
// begin.
#pragma once

#include <algorithm>
#include <cstddef>

#include "hostsim/evaluation/motion.h"

namespace tools {

// Frames a stretch spans when `items` items are asked at each of them: about
// 16 MB of motion, at least 16 frames and at most 65,536.
inline long long framesPerEvaluation(size_t items) {
  constexpr size_t kStretchBytes = 16u << 20;
  size_t perFrame = std::max<size_t>(items, 1) * sizeof(hostsim::LocalMotion);
  return static_cast<long long>(std::clamp<size_t>(kStretchBytes / perFrame, 16, 65536));
}

// Calls ask(i, f) for every item index i < `items` and frame index f < `frames`:
// stretches of `perEvaluation` frames (the last one fewer) from frame 0, each
// in one evaluation, item by item within it, frames in order.
template <typename Ask>
void askInEvaluations(hostsim::Motion &motion, size_t items, long long frames,
                      long long perEvaluation, Ask &&ask) {
  perEvaluation = std::max(perEvaluation, 1LL);
  for (long long from = 0; from < frames; from += perEvaluation) {
    long long to = std::min(frames, from + perEvaluation);
    hostsim::Motion::Evaluation evaluation(motion);
    for (size_t i = 0; i < items; ++i) {
      for (long long f = from; f < to; ++f) ask(i, f);
    }
  }
}

}  // namespace tools
