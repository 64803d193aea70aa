// What `export` holds while it writes a glTF file: the bytes allocated and not
// yet freed at their highest, over what the scene held before, in multiples of
// the file written (goal: at most 2), for generated scenes of 4,000 items (800
// objects with 4 bones each, every position and angle keyed) over 300 and 900
// frames. Export_* samples a block of items at a time and keeps the buffer
// in a scratch file, as the command does; Whole_* samples every item first
// and holds the file in memory, as `view` and the studio do, for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "bench/generated_bake.h"
#include "bench/peak_bytes.h"
#include "hostsim/io/output_file.h"
#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/export/spilled_samples.h"

namespace {

generator::SceneShape exportShape(int frames) {
  generator::SceneShape shape;
  shape.seed = 25;
  shape.objects = 800;
  shape.bonesPerObject = 4;
  shape.lights = 0;
  shape.cameras = 0;
  shape.keyedChannels = 6;
  shape.keysPerChannel = 8;
  shape.firstFrame = 0;
  shape.lastFrame = frames - 1;
  return shape;
}

bench::BakeScene &sceneOf(int frames) {
  static std::map<int, std::unique_ptr<bench::BakeScene>> made;
  auto &scene = made[frames];
  if (!scene) scene = std::make_unique<bench::BakeScene>(exportShape(frames), "export-bench");
  return *scene;
}

std::string outputPath() {
  return (std::filesystem::temp_directory_path() /
          ("export-bench-" + std::to_string(getpid()) + ".glb"))
      .string();
}

void exportScene(benchmark::State &state, int frames, bool inBlocks) {
  tools::SceneSession &session = *sceneOf(frames).session;
  const tools::FrameRange range{0, frames - 1, 1};
  const std::string path = outputPath();
  long long peak = 0;
  size_t written = 0;
  for (auto _ : state) {
    peak = peakBytesOf([&] {
      hostsim::OutputFile out(path);
      tools::GltfAsset asset;
      if (inBlocks) {
        // As the command does, but for the keys, which the next run needs: the
        // samples set aside block by block, then the glTF built from them.
        tools::SpilledSamples samples(out.folder());
        tools::sampleSceneInBlocks(
            session, range,
            [&](const tools::SceneSamples &block, size_t first) { samples.add(block, first); });
        tools::SampleBlocks blocks =
            [&](const std::function<void(const tools::SceneSamples &, size_t)> &take) {
              samples.replay(take);
            };
        asset = tools::buildGltf(session, range, blocks, nullptr, tools::GltfForm::Binary,
                                 out.folder());
      } else {
        tools::SceneSamples samples = tools::sampleScene(session, range);
        asset = tools::buildGltf(session, samples, tools::GltfForm::Binary);
      }
      asset.writeTo(out);
      out.commit();
      written = asset.size();
    });
  }
  std::filesystem::remove(path);
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_output"] = static_cast<double>(peak) / static_cast<double>(written);
}

}  // namespace

int main(int argc, char **argv) {
  for (int frames : {300, 900}) {
    for (bool inBlocks : {true, false}) {
      std::string name = std::string(inBlocks ? "Export_" : "Whole_") + "4000items_" +
                         std::to_string(frames) + "frames";
      benchmark::RegisterBenchmark(name.c_str(), exportScene, frames, inBlocks)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(3);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
