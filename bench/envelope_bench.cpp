// A keyed channel's value at a time, as a bake asks for it: a channel of 8 TCB
// keys frame after frame (as a bake goes), the same channel at times in no
// order, and a span of 2D Bezier keys, whose value needs a bisection.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "hostsim/scene/envelope.h"

namespace {

hostsim::Key key(double time_s, double value, int shape, std::array<double, 6> p = {}) {
  hostsim::Key k;
  k.time_s = time_s;
  k.value = value;
  k.shape = shape;
  k.p = p;
  return k;
}

// 8 keys over 10 s, TCB with some tension, continuity and bias.
hostsim::Envelope tcbChannel() {
  hostsim::Envelope e;
  for (int k = 0; k < 8; ++k) {
    e.keys.push_back(key(k * 10.0 / 7, (k % 3) - 1.0, hostsim::SHAPE_TCB, {0.1 * k, -0.2, 0.3}));
  }
  return e;
}

void BM_Envelope_TcbFrameByFrame(benchmark::State &state) {
  hostsim::Envelope e = tcbChannel();
  const int frames = 300;  // 10 s at 30 frames per second
  for (auto _ : state) {
    for (int f = 0; f < frames; ++f) benchmark::DoNotOptimize(e.valueAt(f / 30.0));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
BENCHMARK(BM_Envelope_TcbFrameByFrame);

void BM_Envelope_TcbInNoOrder(benchmark::State &state) {
  hostsim::Envelope e = tcbChannel();
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> time(0.0, 10.0);
  std::vector<double> times(1024);
  for (double &t : times) t = time(random);
  for (auto _ : state) {
    for (double t : times) benchmark::DoNotOptimize(e.valueAt(t));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Envelope_TcbInNoOrder);

void BM_Envelope_Bezier2D(benchmark::State &state) {
  hostsim::Envelope e;
  e.keys.push_back(key(0, 0, hostsim::SHAPE_BEZIER_2D, {0, 0, 0.4, 0.8, 0, 0}));
  e.keys.push_back(key(1, 1, hostsim::SHAPE_BEZIER_2D, {-0.2, 0.3, 0, 0, 0, 0}));
  std::vector<double> times;
  for (int f = 1; f < 30; ++f) times.push_back(f / 30.0);
  for (auto _ : state) {
    for (double t : times) benchmark::DoNotOptimize(e.valueAt(t));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_Envelope_Bezier2D);

}  // namespace

BENCHMARK_MAIN();
