// The main of a benchmark program that closes its report with ratios of
// medians: with --benchmark_repetitions=N each pair (A, B) prints
// "A / B, ratio of medians: R", what the benchmarks are run to compare.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The console report, plus the median of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

inline int runWithRatiosOfMedians(int argc, char **argv,
                                  const std::vector<std::pair<std::string, std::string>> &ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool printed = false;
  for (const auto &[over, under] : ratios) {
    auto a = reporter.medians.find(over);
    auto b = reporter.medians.find(under);
    if (a == reporter.medians.end() || b == reporter.medians.end()) continue;
    std::printf("%s / %s, ratio of medians: %.3f\n", over.c_str(), under.c_str(),
                a->second / b->second);
    printed = true;
  }
  if (!printed) std::printf("(run with --benchmark_repetitions=N for the ratios of medians)\n");
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
