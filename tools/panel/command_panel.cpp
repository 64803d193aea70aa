// `vestrow-host panel [SCENE] --item NAME`: opens the settings panel of one item,
// plays a script of the user's actions on it, writes a picture of the panel and,
// on request, the scene with what the panel changed.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "hostsim/io/file_version.h"
#include "hostsim/io/output_file.h"
#include "hostsim/io/text_file.h"
#include "hostsim/panel/panel_script.h"
#include "hostsim/scene/built_in_scene.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/panel/panel_session.h"
#include "tools/report/inspect_report.h"

namespace tools {

namespace {

struct PanelOptions {
  std::string scene;
  std::string module;
  std::string item;
  std::string script;
  std::string png;
  std::string out;
  std::optional<int> frame;
  bool controls = false;
};

std::string readScript(const std::string &path) {
  return hostsim::readTextFile(path, hostsim::PANEL_SCRIPT_MAX_FILE, "a panel script");
}

// The pictures the script renders, --png and --out must be distinct files. A
// script that does not read is reported when it plays.
// The keys, not the lines, while the panel is open: the scene written comes
// from the file's text read again once the keys are no more needed, which a
// file that is not a regular one cannot give.
hostsim::TextKept keptOf(const std::string &scene) {
  return hostsim::regularFileVersion(scene) ? hostsim::TextKept::Settings : hostsim::TextKept::All;
}

void refuseSharedOutputs(const PanelOptions &options, const std::string &scriptText) {
  std::vector<std::pair<std::string, std::string>> outputs{{"--png", options.png},
                                                           {"--out", options.out}};
  try {
    for (const hostsim::ScriptStep &step : hostsim::parsePanelScript(scriptText).steps) {
      if (step.action != hostsim::ScriptAction::Render) continue;
      outputs.push_back({"render on line " + std::to_string(step.line), step.target});
    }
  } catch (const hostsim::Fault &) {
    // Reported when the script plays.
  }
  hostsim::refuseSharedOutputs(outputs);
}

void runPanel(const PanelOptions &options) {
  if (!options.out.empty() && options.scene.empty()) {
    throw UsageError("--out needs a SCENE to write back");
  }
  std::string item = options.item.empty() && options.scene.empty() ? "Ball" : options.item;
  if (item.empty()) throw UsageError("--item is required with a SCENE");
  std::string scriptText = options.script.empty() ? "cancel\n" : readScript(options.script);
  refuseSharedOutputs(options, scriptText);
  std::unique_ptr<SceneSession> session =
      options.scene.empty()
          ? std::make_unique<SceneSession>(hostsim::builtInScene(), options.module)
          : std::make_unique<SceneSession>(options.scene, options.module, keptOf(options.scene));
  ItemId target = session->findItem(item);
  if (options.controls) {
    std::printf("controls of the panel of \"%s\", as a script names them:\n",
                hostsim::printable(item).c_str());
    std::fputs(listPanelControls(*session, target, options.frame).c_str(), stdout);
    return;
  }
  Activity playing("playing " + (options.script.empty() ? "the panel" : options.script));
  PanelOutcome outcome =
      playPanel(*session, target, scriptText, options.script.empty() ? "script" : options.script,
                options.png, options.frame);
  std::printf("panel of \"%s\" closed with %s\n", hostsim::printable(item).c_str(),
              outcome.ok ? "OK" : "Cancel");
  InspectReport report = inspectScene(session->scene(), {{target, 1, 0, outcome.blockLines}});
  std::fputs(hostsim::printableLines(report.text).c_str(), stdout);
  for (const std::string &png : outcome.rendered) {
    std::printf("wrote %s\n", hostsim::printable(png).c_str());
  }
  if (!options.out.empty()) {
    session->retakeText();
    session->saveInstances();
    // Written straight into the file: a copy of the scene's text would
    // stand beside the text and the keys.
    hostsim::OutputFile out(options.out);
    session->file().write(out);
    out.commit();
    std::printf("wrote %s\n", hostsim::printable(options.out).c_str());
  }
}

}  // namespace

void addPanelCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "panel", "Open the settings panel of an item, play a script of user actions, render it");
  auto options = std::make_shared<PanelOptions>();
  cmd->add_option("SCENE", options->scene,
                  "scene file (default: a built-in scene with objects Box, Ball and Rig, bones "
                  "Root, Arm, Hand, a Camera and a Key Light)")
      ->type_name("FILE");
  cmd->add_option("--item", options->item, "the item whose panel opens (built-in scene: Ball)");
  cmd->add_option("--script", options->script,
                  "script of user actions, one per line (set, press, pick, click, file, render, "
                  "ok, cancel); without one the panel opens and is cancelled")
      ->type_name("FILE");
  cmd->add_option("--frame", options->frame,
                  "the frame the scene is shown at when the panel opens, every item evaluated "
                  "there as a host does (default: the scene's first frame)");
  CLI::Option *png =
      cmd->add_option("--png", options->png, "write the panel as it stands before it closes")
          ->type_name("FILE");
#ifdef _WIN32
  png->group("");  // pictures need the Linux build: --help does not offer it
#else
  (void)png;
#endif
  addSceneOutOption(*cmd, options->out, "write the scene with the item's event list as it is now");
  addModuleOption(*cmd, options->module);
  CLI::Option *controls =
      cmd->add_flag("--controls", options->controls,
                    "list every control a script can operate, with the names it takes, and stop");
  controls->excludes("--script")->excludes("--png")->excludes("--out");
  cmd->callback([options] { runPanel(*options); });
}

}  // namespace tools
