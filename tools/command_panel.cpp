// `vestrow-host panel`: opens the settings panel of one item, plays a script of
// the user's actions on it, and writes a picture of the panel.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "hostsim/built_in_scene.h"
#include "hostsim/host_services.h"
#include "hostsim/instance_fields.h"
#include "hostsim/module_loader.h"
#include "hostsim/panel_render.h"
#include "hostsim/panel_script.h"
#include "hostsim/panel_toolkit.h"
#include "model/motion_instance.h"
#include "tools/commands.h"

namespace tools {

namespace {

// An empty script, png or module means the option was not given; item alone starts with a value of
// its own.
struct PanelOptions {
  std::string module;
  std::string item = "Ball";
  std::string script;
  std::string png;
};

// Where the scene comes from; a scene file reader takes the built-in scene's place.
using SceneSource = std::function<hostsim::Scene()>;

// Binary mode keeps the line ends as the file has them, so the script parser sees the text
// unchanged.
std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("cannot read " + path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A type outside 0..3 gives "?" rather than reading past the table; 2 gives "camera".
const char *typeName(int32_t itemType) {
  static const char *const names[] = {"object", "bone", "camera", "light"};
  return itemType >= 0 && itemType < 4 ? names[itemType] : "?";
}

// The masked channel code indexes the letters: 0 prints "-", 1 to 3 print X, Y, Z and 4 to 6 print
// H, P, B. Codes 1, 2, 3, 4, 5, 6 in a row read "XYZ HPB", the space coming before the fourth;
// code 4 with ASSIGN_WORLD set reads "Hw".
void printEvents(const MotionInstance &m, hostsim::Scene &scene) {
  static const char letters[] = "-XYZHPB?";
  std::printf("enable %d, %d event%s, selected %d\n", m.enable, m.eventCount,
              m.eventCount == 1 ? "" : "s", m.selectedEvent);
  // The heading gives the count as the instance holds it, but the rows stop at MAX_EVENTS even
  // when that count is larger.
  for (int32_t i = 0; i < m.eventCount && i < MAX_EVENTS; ++i) {
    const MotionEvent &e = m.events[i];
    // An item the scene does not have gives null, and its row prints an empty name.
    const hostsim::Item *source = scene.find(e.itemId);
    std::string channels;
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
      if (k == 3) channels += ' ';
      channels += letters[e.assign[k] & ASSIGN_CHANNEL_MASK];
      if (e.assign[k] & ASSIGN_WORLD) channels += 'w';
    }
    std::printf("  put %5d  frames %d..%d  rate %g  %s \"%s\"  %s\n", e.putFrame, e.startFrame,
                e.endFrame, e.playRate, typeName(e.itemType), source ? source->name.c_str() : "",
                channels.c_str());
  }
}

void runPanel(const PanelOptions &options, const SceneSource &sceneSource) {
  // Asked first, so that a picture that cannot be drawn stops the command before the module is
  // loaded or a panel opened.
  if (!options.png.empty() && !hostsim::canRenderPng()) {
    throw CommandError("PNG output is not available in this build (it has no cairo)");
  }
  // Without a script the text is the single action "cancel", so both cases go through the same
  // parser and player.
  std::string scriptText = options.script.empty() ? "cancel\n" : readText(options.script);
  std::string error;
  std::optional<hostsim::PanelScript> script = hostsim::parsePanelScript(scriptText, error);
  if (!script)
    throw CommandError((options.script.empty() ? "script" : options.script) + " " + error);

  hostsim::Scene scene = sceneSource();
  hostsim::HostServices host(scene);
  host.echoMessages = true;
  hostsim::PanelToolkit toolkit(host);

  std::string modulePath =
      options.module.empty() ? hostsim::moduleBesideExecutable() : options.module;
  auto module = hostsim::LoadedModule::open(modulePath, error);
  if (!module) throw CommandError(error);
  // Two servers of the same module are needed: the handler makes the instance, and the interface
  // opens the panel on it.
  const hostsim::ServerInfo *handlerServer = module->find(CLASS_ITEM_MOTION_HANDLER);
  const hostsim::ServerInfo *interfaceServer = module->find(CLASS_ITEM_MOTION_INTERFACE);
  if (!handlerServer || !interfaceServer) {
    throw CommandError(modulePath + " has no motion handler with a settings panel");
  }

  // Names need not be unique; when several items share one, the first in scene order gets the
  // panel.
  std::vector<ItemId> found;
  for (const hostsim::Item &item : scene.items()) {
    if (item.name == options.item) found.push_back(item.id);
  }
  if (found.empty()) throw CommandError("the scene has no item \"" + options.item + "\"");

  // Activation fills this table, and both create and destroy are called through it, so it has to
  // outlast the instance.
  HandlerTable table{};
  int32_t activated = handlerServer->activate(HANDLER_VERSION_MAX, host.globalFunc(), &table);
  if (activated != ACTIVATE_OK) {
    throw CommandError("the motion handler did not activate (result " + std::to_string(activated) +
                       ")");
  }
  void *instance = table.create();
  if (!instance) throw CommandError("the motion handler could not create an instance");
  // The item's entry points at the local table and at the instance; it is taken off again before
  // either of them goes.
  scene.find(found.front())->handlers.push_back({interfaceServer->serverName, &table, instance});

  // The player and the field resolver must be in place before the interface is activated, since
  // the script is played during that call. The resolver turns a field name into the control the
  // instance holds for it.
  hostsim::PanelScriptPlayer player(toolkit, *script);
  player.finalPng = options.png;
  player.attach();
  toolkit.fieldResolver = [instance](const std::string &field) {
    return hostsim::instanceControl(instance, field);
  };
  int32_t result = interfaceServer->activate(1, host.globalFunc(), instance);

  std::string failure;
  // A fault in the script is reported ahead of a panel that never opened. The text is kept rather
  // than thrown here, so that the instance is still destroyed below.
  if (!player.error().empty()) {
    failure = (options.script.empty() ? "script" : options.script) + " " + player.error();
  } else if (!player.played()) {
    failure = "the panel did not open (activation result " + std::to_string(result) + ")";
  }
  if (failure.empty()) {
    std::printf("panel of \"%s\" closed with %s\n", options.item.c_str(),
                player.closedWithOk() ? "OK" : "Cancel");
    // The module's untyped pointer is read as a MotionInstance, so tool and module must agree on
    // the layout of that struct. It has to happen before destroy.
    printEvents(*static_cast<const MotionInstance *>(instance), scene);
    for (const std::string &png : player.rendered()) std::printf("wrote %s\n", png.c_str());
  }
  // The order matters: first the scene lets go of the instance, then the module destroys it, and
  // only then is a failure thrown.
  scene.find(found.front())->handlers.clear();
  table.destroy(instance);
  if (!failure.empty()) throw CommandError(failure);
}

}  // namespace

void addPanelCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "panel", "Open the settings panel of an item, play a script of user actions, render it");
  // Shared with the callback, because the parser fills the options and runs the command after this
  // function has returned.
  auto options = std::make_shared<PanelOptions>();
  cmd->add_option("--item", options->item, "the item whose panel opens (default: Ball)");
  cmd->add_option("--script", options->script,
                  "script of user actions, one per line (set, press, pick, click, file, render, "
                  "ok, cancel); without one the panel opens and is cancelled");
  cmd->add_option("--png", options->png, "write the panel as it stands before it closes");
  cmd->add_option("--module", options->module,
                  "module file (default: vestrow.p beside this program)");
  cmd->footer(
      "The scene is built in: objects Box, Ball and Rig (bones Root, Arm, Hand), Camera, Key "
      "Light.\n");
  cmd->callback([options] { runPanel(*options, hostsim::builtInScene); });
}

}  // namespace tools
