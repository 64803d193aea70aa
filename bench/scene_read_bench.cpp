// Reading a large generated scene file's text (about 10 MB; 1 MB of the same
// make beside it, to show the cost stays linear in the size), in bytes per second.
#include <benchmark/benchmark.h>

#include <map>

#include "hostsim/scene_file.h"
#include "hostsim/scene_generator.h"

namespace {

// Per megabyte 20 objects of 4 bones and 5 driven targets, every channel
// keyed, so scenes of every size are made alike: about a hundred items a
// megabyte, their keys most of the text.
const std::string &sceneOfSize(size_t megabytes) {
  static std::map<size_t, std::string> made;
  std::string &text = made[megabytes];
  if (text.empty()) {
    int scale = static_cast<int>(megabytes);
    hostsim::SceneShape shape;
    shape.seed = 7;
    shape.objects = 20 * scale;
    shape.bonesPerObject = 4;
    shape.lights = 4;
    shape.cameras = 2;
    shape.keyedChannels = 9;
    shape.firstFrame = 0;
    shape.lastFrame = 3000;
    shape.drivenTargets = 5 * scale;
    text = hostsim::generateScene(hostsim::shapeOfSize(shape, megabytes * 1'000'000));
  }
  return text;
}

void BM_ReadSceneText(benchmark::State &state) {
  const std::string &text = sceneOfSize(static_cast<size_t>(state.range(0)));
  size_t items = 0;
  for (auto _ : state) {
    hostsim::SceneRead read = hostsim::readSceneText(text);
    if (!read.ok) {
      state.SkipWithError(read.error.text().c_str());
      return;
    }
    items = read.scene.items().size();
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  // Decimal megabytes; bytes_per_second prints binary ones.
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["MB_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / 1e6,
      benchmark::Counter::kIsRate);
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReadSceneText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Writing the same file back unedited: what a save that changed nothing costs.
void BM_WriteUnchangedScene(benchmark::State &state) {
  const std::string &text = sceneOfSize(static_cast<size_t>(state.range(0)));
  hostsim::SceneRead read = hostsim::readSceneText(text);
  if (!read.ok) {
    state.SkipWithError(read.error.text().c_str());
    return;
  }
  for (auto _ : state) {
    std::string written = read.file.write();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteUnchangedScene)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
