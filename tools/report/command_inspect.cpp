// `vestrow-host inspect SCENE`: the module's event lists in a scene, and what the
// module would pass over in silence.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/files/scene_file.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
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

// On a terminal, each instance's heading stands out and each warning says so in colour.
std::string colouredReport(const std::string &text) {
  const std::string warning = "  warning: ";
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.rfind(warning, 0) == 0) {
      line = "  " + coloured(stdout, Colour::Warning, "warning:") + line.substr(warning.size() - 1);
    } else if (!line.empty() && line[0] != ' ' && line.find('"') != std::string::npos) {
      line = coloured(stdout, Colour::Heading, line);
    }
    out += line + (end < text.size() ? "\n" : "");
    start = end + 1;
  }
  return out;
}

int runInspect(const InspectOptions &options) {
  Activity inspecting("inspecting " + options.scene);
  hostsim::SceneRead read =
      hostsim::readSceneFile(options.scene, hostsim::SCENE_MAX_FILE, hostsim::TextKept::Settings);
  std::vector<InstanceBlock> blocks = instanceBlocks(read.file, options.server);
  InspectReport report = inspectScene(read.scene, blocks);
  if (options.json) {
    std::fputs(inspectJson(read.scene, blocks, report).c_str(), stdout);
  } else {
    std::fputs(colouredReport(hostsim::printableLines(report.text)).c_str(), stdout);
  }
  // As linters do: 1 for what was found, 2 stays for a command line that makes no sense.
  return options.strict && !report.warnings.empty() ? 1 : 0;
}

}  // namespace

void addInspectCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "inspect",
      "List every Vestrow instance of a scene with its events, and warn about what "
      "the module would ignore silently");
  auto options = std::make_shared<InspectOptions>();
  addSceneArgument(*cmd, options->scene);
  cmd->add_flag("--strict", options->strict, "exit with status 1 when there is any warning");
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
