// The first frame of the 10,000-item bake: 10,000 driven targets with one
// event each, their sources among a rig of 100 objects x 100 bones
// (bench::rigBakeShape). On its first evaluate each instance finds its source
// by the module's name walk, so the frame asks about 10^8 names of the host.
// Each repetition reads the scene into a new session (not timed) and times a
// one-frame bake of it, as `vestrow-host bake` makes it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <memory>

#include "bench/generated_bake.h"
#include "tools/bake/bake.h"

namespace {

constexpr int kTargets = 10'000;

void BM_FirstFrame(benchmark::State &state) {
  static bench::SceneFile file(generator::generateScene(bench::rigBakeShape(kTargets, 100)),
                               "first-frame-bench");
  size_t baked = 0;
  for (auto _ : state) {
    std::unique_ptr<tools::SceneSession> session;
    try {
      session =
          std::make_unique<tools::SceneSession>(file.path(), hostsim::moduleBesideExecutable());
    } catch (const std::exception &error) {
      state.SkipWithError(error.what());
      return;
    }
    tools::BakePlan plan = tools::planBake(*session, tools::FrameRange{0, 0, 1});
    auto start = std::chrono::steady_clock::now();
    tools::runBake(*session, plan, {});
    auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    baked = plan.items.size();
  }
  if (baked != kTargets) state.SkipWithError("the bake did not reach every driven target");
  state.counters["targets"] = static_cast<double>(baked);
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
