// What `inspect` says about a scene's Vestrow instances: each event list as a
// table, and warnings for what the module would pass over in silence.
#pragma once

#include <string>
#include <vector>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/files/stored_block.h"
#include "hostsim/scene/scene.h"

namespace tools {

struct InstanceBlock {
  ItemId target = 0;
  int slot = 1;  // the handler's slot on its item, from 1
  int line = 0;  // line of the scene file where the block starts
  std::vector<std::string> lines;
};

struct InspectReport {
  std::string text;                       // tables and warnings, ready to print
  std::vector<std::string> warnings;      // each on one line, naming the item it is about
  std::vector<std::string> warningKinds;  // each warning's kind: "events whose source is missing"
  // The same warnings by where they belong: each block's own (in the order of
  // the blocks, without the item's name), and those of the scene as a whole.
  std::vector<std::vector<std::string>> blockWarnings;
  std::vector<std::string> sceneWarnings;
};

InspectReport inspectScene(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks);
// The same through an index of the scene's sources made before, for a caller
// that inspects its blocks one at a time.
InspectReport inspectScene(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks,
                           const hostsim::SourceIndex &sources);

// The file's blocks stored under `serverName`.
std::vector<InstanceBlock> instanceBlocks(const hostsim::SceneFile &file,
                                          const std::string &serverName);
// What inspect warns about in those blocks, one line each, with its kind.
std::vector<hostsim::Warning> blockWarnings(const hostsim::Scene &scene,
                                            const hostsim::SceneFile &file,
                                            const std::string &serverName);

}  // namespace tools
