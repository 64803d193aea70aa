// What writing costs a bake: the bake benchmark's scene at 100 driven targets
// x 10,000 frames baked as `vestrow-host bake` does into no output, into CSV,
// into the scene and into both, the text going to a sink that only counts it
// (the disk's speed is not the question here; bench/bake-memory times whole
// runs into files). The scene's keys wait in a scratch file in the system's
// temporary folder. Repetitions are interleaved, and the program ends with each
// output's median over the bake's without one; the goals are at most 1.5 for
// CSV and 2 for the scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/generated_bake.h"
#include "bench/median_ratios.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_scene.h"

namespace {

constexpr int kTargets = 100;
constexpr int kFrames = 10'000;

class CountingSink : public hostsim::TextSink {
 public:
  using TextSink::write;
  void write(const char *, size_t size) override { bytes += size; }
  size_t bytes = 0;
};

bench::BakeScene &scene() {
  static std::unique_ptr<bench::BakeScene> made = [] {
    auto scene = std::make_unique<bench::BakeScene>(bench::bakeBenchShape(kTargets, kFrames),
                                                    "bake-output-bench");
    // The first frame finds every event's source by name: paid once, here.
    tools::runBake(*scene->session, tools::planBake(*scene->session, {0, 0, 1}), {});
    return scene;
  }();
  return *made;
}

void bakeInto(benchmark::State &state, bool csv, bool keys) {
  tools::SceneSession *session = nullptr;
  try {
    session = scene().session.get();
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
    return;
  }
  std::string folder = std::filesystem::temp_directory_path().string();
  size_t written = 0;
  for (auto _ : state) {
    tools::BakePlan plan = tools::planBake(*session, tools::FrameRange{0, kFrames - 1, 1});
    CountingSink csvText, sceneText;
    tools::CsvBakeWriter csvWriter(csvText, plan);
    std::unique_ptr<tools::BakeSpool> spool;
    std::vector<tools::BakeOutput *> outputs;
    if (csv) outputs.push_back(&csvWriter);
    if (keys) {
      spool = std::make_unique<tools::BakeSpool>(plan, folder);
      outputs.push_back(spool.get());
    }
    tools::runBake(*session, plan, outputs);
    if (keys) {
      tools::applyBake(*session, plan, *spool);
      session->file().write(sceneText);
    }
    written = (csv ? csvText.bytes : 0) + sceneText.bytes;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTargets * kFrames);
  state.counters["MB_written"] = static_cast<double>(written) / 1e6;
}

void BM_BakeNoOutput(benchmark::State &state) {
  bakeInto(state, false, false);
}
void BM_BakeCsv(benchmark::State &state) {
  bakeInto(state, true, false);
}
void BM_BakeScene(benchmark::State &state) {
  bakeInto(state, false, true);
}
void BM_BakeCsvAndScene(benchmark::State &state) {
  bakeInto(state, true, true);
}
BENCHMARK(BM_BakeNoOutput)->Unit(benchmark::kSecond);
BENCHMARK(BM_BakeCsv)->Unit(benchmark::kSecond);
BENCHMARK(BM_BakeScene)->Unit(benchmark::kSecond);
BENCHMARK(BM_BakeCsvAndScene)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char **argv) {
  // Interleaved unless told otherwise: the machine's drift then falls on every
  // output alike.
  std::vector<char *> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  return bench::runWithRatiosOfMedians(static_cast<int>(arguments.size()), arguments.data(),
                                       {{"BM_BakeCsv", "BM_BakeNoOutput"},
                                        {"BM_BakeScene", "BM_BakeNoOutput"},
                                        {"BM_BakeCsvAndScene", "BM_BakeNoOutput"}});
}
