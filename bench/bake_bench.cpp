// Baking a generated scene: every driven target's final motion at every frame,
// in items x frames per second, at 100, 1,000 and 10,000 driven targets (fewer
// frames for the largest). The rest of the scene is the same at every size, so
// the figure stays flat when a bake's cost is linear in items x frames.
//
// The scene is written to a file and read into a tools::SceneSession with the
// vestrow.p beside this program, then baked with tools::runBake, as
// `vestrow-host bake` does, into no output. The first evaluate of each instance finds its
// events' sources by name, walking every object of the scene once per event: a
// cost paid once per session that grows with events x items of the scene, not
// with frames. It is paid by a one-frame bake before the timed ones and shown
// apart (first_frame_s), so every repetition times the same work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <utility>

#include "bench/generated_bake.h"
#include "tools/bake/bake.h"

namespace {

struct Made {
  std::unique_ptr<bench::BakeScene> scene;
  double firstFrame_s = 0;  // the one-frame bake that found every source
};

// One session per size, made on first use and kept for the repetitions.
Made &sceneFor(int targets, int frames) {
  static std::map<std::pair<int, int>, Made> made;
  Made &entry = made[{targets, frames}];
  if (!entry.scene) {
    entry.scene =
        std::make_unique<bench::BakeScene>(bench::bakeBenchShape(targets, frames), "bake-bench");
    auto start = std::chrono::steady_clock::now();
    tools::SceneSession &session = *entry.scene->session;
    tools::runBake(session, tools::planBake(session, tools::FrameRange{0, 0, 1}), {});
    entry.firstFrame_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return entry;
}

void BM_Bake(benchmark::State &state) {
  int targets = static_cast<int>(state.range(0));
  int frames = static_cast<int>(state.range(1));
  Made *scene = nullptr;
  try {
    scene = &sceneFor(targets, frames);
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
    return;
  }
  tools::FrameRange range{0, frames - 1, 1};
  size_t items = 0;
  for (auto _ : state) {
    tools::SceneSession &session = *scene->scene->session;
    tools::BakePlan plan = tools::planBake(session, range);
    tools::runBake(session, plan, {});
    items = plan.items.size();
  }
  if (items != static_cast<size_t>(targets)) {
    state.SkipWithError("the bake did not reach every driven target");
    return;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(items) *
                          frames);
  state.counters["targets"] = static_cast<double>(items);
  state.counters["frames"] = frames;
  state.counters["first_frame_s"] = scene->firstFrame_s;
}
BENCHMARK(BM_Bake)
    ->ArgNames({"targets", "frames"})
    ->Args({100, 10'000})
    ->Args({1'000, 10'000})
    ->Args({10'000, 1'000})
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
