// `bake --summary FILE`: what a bake did, as one JSON document (docs/json.md,
// schema "vestrow-host bake") for a program that runs bakes to read.
#pragma once

#include <string>
#include <vector>

#include "hostsim/diagnostics.h"
#include "hostsim/scene/scene.h"
#include "tools/bake/bake.h"

namespace tools {

struct BakeSummary {
  std::string scene;     // the scene read, "-" for standard input
  std::string csv;       // the CSV written, "-" for standard output, "" for none
  std::string out;       // the scene written, "-" for standard output, "" for none
  unsigned workers = 0;  // worker processes; 0: the bake ran in this process
  std::vector<hostsim::Warning> warnings;
};

// The document; texts UTF-8.
std::string bakeSummaryJson(const hostsim::Scene &scene, const BakePlan &plan,
                            const BakeSummary &summary);

}  // namespace tools
