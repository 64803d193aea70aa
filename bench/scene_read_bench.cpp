// Reading generated scene files of 10 MB and 50 MB (1 MB of the same make
// beside them, to show the cost stays linear), set beside two others reading
// the same text from memory:
//   Assimp     Assimp's LWS importer, without post-processing: it takes the
//              same items and every envelope's keys (and merges the channels
//              into node animations). The scenes have null objects only, so
//              neither reader loads another file, and no bones.
//   SplitAndConvert  a plain pass that splits the text into lines and words
//              and converts every word with from_chars: the practical limit
//              for reading a text of numbers.
// The program closes with the ratios of the medians: ours over Assimp's time,
// and the plain pass's time over ours (the share of the limit reached).
// PeakMemory_* count the bytes allocated and not yet freed while a scene is
// read (from a file, as the command does, and from memory), at their highest,
// in multiples of the file's size.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>

#include "bench/median_ratios.h"
#include "bench/peak_bytes.h"
#include "hostsim/files/scene_file.h"
#include "tests/generator/scene_generator.h"

namespace {

// ---- the scenes ----

// Per megabyte 20 null objects and 5 driven targets, every channel keyed, and
// 4 lights and 2 cameras: about a hundred items a megabyte, their keys most of
// the text.
const std::string &sceneOfSize(size_t megabytes) {
  static std::map<size_t, std::string> made;
  std::string &text = made[megabytes];
  if (text.empty()) {
    int scale = static_cast<int>(megabytes);
    generator::SceneShape shape;
    shape.seed = 7;
    shape.objects = 20 * scale;
    shape.bonesPerObject = 0;
    shape.lights = 4;
    shape.cameras = 2;
    shape.keyedChannels = 9;
    shape.firstFrame = 0;
    shape.lastFrame = 3000;
    shape.drivenTargets = 5 * scale;
    text = generator::generateScene(generator::shapeOfSize(shape, megabytes * 1'000'000));
  }
  return text;
}

// The scene of that size in a file of its own, removed when the program ends.
const std::string &sceneFileOfSize(size_t megabytes) {
  struct Files {
    std::map<size_t, std::string> paths;
    ~Files() {
      for (const auto &[size, path] : paths) std::filesystem::remove(path);
    }
  };
  static Files files;
  std::string &path = files.paths[megabytes];
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() /
            ("vestrow-scene-read-" + std::to_string(getpid()) + "-" + std::to_string(megabytes) +
             "MB.lws"))
               .string();
    const std::string &text = sceneOfSize(megabytes);
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  return path;
}

void reportSize(benchmark::State &state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  // Decimal megabytes; bytes_per_second prints binary ones.
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(bytes) / 1e6,
                         benchmark::Counter::kIsRate);
}

// ---- the readers ----

void readOurs(benchmark::State &state, size_t megabytes) {
  const std::string &text = sceneOfSize(megabytes);
  size_t items = 0;
  for (auto _ : state) {
    hostsim::SceneRead read = hostsim::readSceneText(text);
    items = read.scene.items().size();
    benchmark::DoNotOptimize(read);
  }
  reportSize(state, text.size());
  state.counters["items"] = static_cast<double>(items);
}

void readAssimp(benchmark::State &state, size_t megabytes) {
  const std::string &text = sceneOfSize(megabytes);
  size_t nodes = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFileFromMemory(text.data(), text.size(), 0, "lws");
    if (scene == nullptr || scene->mNumAnimations == 0) {
      state.SkipWithError(scene == nullptr ? importer.GetErrorString() : "no animation read");
      return;
    }
    nodes = scene->mAnimations[0]->mNumChannels;
    benchmark::DoNotOptimize(scene);
  }
  reportSize(state, text.size());
  state.counters["animated_nodes"] = static_cast<double>(nodes);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// Lines at each line feed, words at spaces and tabs, every word through
// from_chars; the sum and count of the numbers keep the work from vanishing.
void splitAndConvert(benchmark::State &state, size_t megabytes) {
  const std::string &text = sceneOfSize(megabytes);
  size_t numbers = 0;
  for (auto _ : state) {
    double sum = 0;
    numbers = 0;
    const char *at = text.data();
    const char *end = at + text.size();
    while (at < end) {
      const char *feed =
          static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      const char *lineEnd = feed != nullptr ? feed : end;
      while (at < lineEnd) {
        while (at < lineEnd && isSpace(*at)) ++at;
        const char *word = at;
        while (at < lineEnd && !isSpace(*at)) ++at;
        double value = 0;
        if (at > word && std::from_chars(word, at, value).ec == std::errc()) {
          sum += value;
          ++numbers;
        }
      }
      at = lineEnd + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  reportSize(state, text.size());
  state.counters["numbers"] = static_cast<double>(numbers);
}

// ---- peak memory ----

void peakMemory(benchmark::State &state, size_t megabytes, bool fromFile) {
  const std::string &text = sceneOfSize(megabytes);
  const std::string &path = sceneFileOfSize(megabytes);
  long long peak = 0;
  for (auto _ : state) {
    peak = peakBytesOf([&] {
      hostsim::SceneRead read =
          fromFile ? hostsim::readSceneFile(path) : hostsim::readSceneText(text);
      benchmark::DoNotOptimize(read);
    });
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void peakMemoryAssimp(benchmark::State &state, size_t megabytes) {
  const std::string &text = sceneOfSize(megabytes);
  long long peak = 0;
  for (auto _ : state) {
    peak = peakBytesOf([&] {
      Assimp::Importer importer;
      benchmark::DoNotOptimize(importer.ReadFileFromMemory(text.data(), text.size(), 0, "lws"));
    });
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

// Writing a file back unedited: what a save that changed nothing costs.
void writeUnchanged(benchmark::State &state, size_t megabytes) {
  const std::string &text = sceneOfSize(megabytes);
  hostsim::SceneRead read = hostsim::readSceneText(text);
  for (auto _ : state) {
    std::string written = read.file.write();
    benchmark::DoNotOptimize(written);
  }
  reportSize(state, text.size());
}

std::string named(const char *what, size_t megabytes) {
  return std::string(what) + "_" + std::to_string(megabytes) + "MB";
}

}  // namespace

int main(int argc, char **argv) {
  const size_t compared[] = {10, 50};
  std::vector<std::pair<std::string, std::string>> ratios;
  benchmark::RegisterBenchmark(named("Ours", 1).c_str(), readOurs, 1)
      ->Unit(benchmark::kMillisecond);
  for (size_t mb : compared) {
    benchmark::RegisterBenchmark(named("Ours", mb).c_str(), readOurs, mb)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("Assimp", mb).c_str(), readAssimp, mb)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("SplitAndConvert", mb).c_str(), splitAndConvert, mb)
        ->Unit(benchmark::kMillisecond);
    ratios.emplace_back(named("Ours", mb), named("Assimp", mb));
    ratios.emplace_back(named("SplitAndConvert", mb), named("Ours", mb));
  }
  for (size_t mb : compared) {
    benchmark::RegisterBenchmark(named("PeakMemory_OursFromFile", mb).c_str(), peakMemory, mb, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(named("PeakMemory_OursFromMemory", mb).c_str(), peakMemory, mb,
                                 false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(named("PeakMemory_Assimp", mb).c_str(), peakMemoryAssimp, mb)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::RegisterBenchmark(named("WriteUnchanged", 10).c_str(), writeUnchanged, 10)
      ->Unit(benchmark::kMillisecond);
  return bench::runWithRatiosOfMedians(argc, argv, ratios);
}
