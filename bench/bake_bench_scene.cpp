// Writes the bake benchmark's generated scene to a file, for whole-process
// figures (bench/bake-memory runs vestrow-host on it): TARGETS driven targets
// among 100 objects with chains of 4 bones, keyed over FRAMES frames.
//
//   build/native/bake_bench_scene TARGETS FRAMES OUT.lws
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/generated_bake.h"
#include "hostsim/io/output_file.h"

int main(int argc, char **argv) {
  if (argc != 4 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 2) {
    std::fprintf(stderr, "usage: bake_bench_scene TARGETS FRAMES OUT.lws\n");
    return 2;
  }
  try {
    hostsim::writeOutputFile(argv[3], generator::generateScene(bench::bakeBenchShape(
                                          std::atoi(argv[1]), std::atoi(argv[2]))));
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bake_bench_scene: %s\n", error.what());
    return 1;
  }
}
