// What the guards on outputs and module files cost. Each write of an output
// looks through its folder for what killed writers of the same name left: a
// small file written into folders of 0 to 10,000 other files shows that cost
// against the write itself. A module file is read and checked whole before it
// loads: the check beside the load it guards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/io/output_file.h"
#include "hostsim/link/module_file_check.h"
#include "hostsim/link/module_loader.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchFolder(int files) {
  fs::path folder = fs::temp_directory_path() / ("vestrow-output-bench-" + std::to_string(files));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < files; ++i) std::ofstream(folder / ("other-" + std::to_string(i) + ".csv"));
  return folder;
}

void BM_WriteSmallOutput(benchmark::State &state) {
  const int files = static_cast<int>(state.range(0));
  const fs::path folder = scratchFolder(files);
  const std::string path = (folder / "out.csv").string();
  const std::string content(4096, 'x');
  for (auto _ : state) hostsim::writeOutputFile(path, content);
  fs::remove_all(folder);
}
BENCHMARK(BM_WriteSmallOutput)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CheckModuleFile(benchmark::State &state) {
  const std::string module = hostsim::moduleBesideExecutable();
  for (auto _ : state) hostsim::checkModuleFile(module);
}
BENCHMARK(BM_CheckModuleFile)->Unit(benchmark::kMicrosecond);

void BM_OpenModule(benchmark::State &state) {
  const std::string module = hostsim::moduleBesideExecutable();
  for (auto _ : state) benchmark::DoNotOptimize(hostsim::LoadedModule::open(module));
}
BENCHMARK(BM_OpenModule)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
