// Writes a generated bake scene to a file, for whole-process figures
// (bench/whole-runs.sh and bench/host-share.sh run vestrow-host on it):
// TARGETS driven targets keyed over FRAMES frames, among 100 objects with
// chains of 4 bones (the bake benchmark's scene), or with --rig among one rig
// of 100 objects x 100 bones, one event each (the 10,000-item bake's).
//
//   build/native/bake_bench_scene [--rig] TARGETS FRAMES OUT.lws
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "bench/generated_bake.h"
#include "hostsim/io/output_file.h"

int main(int argc, char **argv) {
  bool rig = argc > 1 && std::strcmp(argv[1], "--rig") == 0;
  if (rig) {
    --argc;
    ++argv;
  }
  if (argc != 4 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 2) {
    std::fprintf(stderr, "usage: bake_bench_scene [--rig] TARGETS FRAMES OUT.lws\n");
    return 2;
  }
  int targets = std::atoi(argv[1]), frames = std::atoi(argv[2]);
  try {
    hostsim::writeOutputFile(
        argv[3], generator::generateScene(rig ? bench::rigBakeShape(targets, frames)
                                              : bench::bakeBenchShape(targets, frames)));
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bake_bench_scene: %s\n", error.what());
    return 1;
  }
}
