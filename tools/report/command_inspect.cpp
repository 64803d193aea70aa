// `vestrow-host inspect SCENE`: the module's event lists in a scene, and what the
// module would pass over in silence.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/files/scene_file.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/commands.h"
#include "tools/report/inspect_json.h"
#include "tools/report/inspect_report.h"

namespace tools {

namespace {

struct InspectOptions {
  std::string scene;
  std::string server = hostsim::kVestrowServerName;
  bool strict = false;
  bool json = false;
};

int runInspect(const InspectOptions &options) {
  Activity inspecting("inspecting " + options.scene);
  hostsim::SceneRead read = hostsim::readSceneFile(options.scene);
  std::vector<InstanceBlock> blocks = instanceBlocks(read.file, options.server);
  InspectReport report = inspectScene(read.scene, blocks);
  if (options.json) {
    std::fputs(inspectJson(read.scene, blocks, report).c_str(), stdout);
  } else {
    std::fputs(hostsim::printableLines(report.text).c_str(), stdout);
  }
  return options.strict && !report.warnings.empty() ? 2 : 0;
}

}  // namespace

void addInspectCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "inspect",
      "List every Vestrow instance of a scene with its events, and warn about what "
      "the module would ignore silently");
  auto options = std::make_shared<InspectOptions>();
  cmd->add_option("SCENE", options->scene, "scene file")->required();
  cmd->add_flag("--strict", options->strict, "exit with status 2 when there is any warning");
  cmd->add_flag("--json", options->json,
                "write the instances, their events and the warnings as JSON (docs/json.md)");
  cmd->add_option(
      "--server", options->server,
      std::string("server name of the blocks (default ") + hostsim::kVestrowServerName + ")");
  cmd->callback([options] {
    int status = runInspect(*options);
    if (status != 0) throw CommandExit{status};
  });
}

}  // namespace tools
