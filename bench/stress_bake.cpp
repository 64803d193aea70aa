// Stress bake, a program of its own (not a benchmark: scripts/run-benchmarks
// runs only *_bench programs): a generated scene of 10,000 items, 1,000 of them
// driven targets whose Vestrow instances carry ten events each, baked over
// 10,000 frames as `vestrow-host bake` does, into no output.
// Prints the scene's size, the time to read it, the first frame (where every
// event finds its source by name), the whole bake in items x frames per second,
// and the peak resident memory.
//
//   build/native/stress_bake [FRAMES]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/generated_bake.h"
#include "tools/bake/bake.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char **argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  int frames = argc > 1 ? std::atoi(argv[1]) : 10'000;
  if (frames < 1) {
    std::fprintf(stderr, "usage: stress_bake [FRAMES]\n");
    return 2;
  }
  // 1,800 objects with chains of 4 bones and 1,000 driven targets: 10,000 items.
  generator::SceneShape shape;
  shape.seed = 4;
  shape.objects = 1'800;
  shape.bonesPerObject = 4;
  shape.lights = 0;
  shape.cameras = 0;
  shape.keyedChannels = 9;
  shape.keysPerChannel = 8;
  shape.firstFrame = 0;
  shape.lastFrame = frames - 1;
  shape.drivenTargets = 1'000;
  shape.minEvents = 10;
  shape.maxEvents = 10;
  try {
    auto start = std::chrono::steady_clock::now();
    bench::BakeScene scene(shape, "stress-bake");
    double read_s = secondsSince(start);
    size_t items = scene.session->scene().items().size();
    size_t targets = scene.session->drivenItems().size();
    std::printf(
        "scene: %zu items, %zu driven targets with %d events each, %.1f MB, read in %.2f s\n",
        items, targets, shape.maxEvents, static_cast<double>(scene.file.bytes()) / 1e6, read_s);

    start = std::chrono::steady_clock::now();
    tools::SceneSession &session = *scene.session;
    tools::runBake(session, tools::planBake(session, tools::FrameRange{0, 0, 1}), {});
    std::printf("first frame (every event finds its source): %.2f s\n", secondsSince(start));

    start = std::chrono::steady_clock::now();
    tools::BakePlan plan = tools::planBake(session, tools::FrameRange{0, frames - 1, 1});
    tools::runBake(session, plan, {});
    double bake_s = secondsSince(start);
    double itemFrames = static_cast<double>(plan.items.size()) * frames;
    std::printf("bake: %zu targets x %d frames in %.1f s, %.0f items x frames per second\n",
                plan.items.size(), frames, bake_s, itemFrames / bake_s);
    std::printf("peak memory: %.0f MB (ru_maxrss)\n", peakMegabytes());
    return plan.items.size() == targets ? 0 : 1;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "stress_bake: %s\n", error.what());
    return 1;
  }
}
