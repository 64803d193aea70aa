#include "tools/panel_session.h"

#include <optional>

#include "hostsim/instance_fields.h"
#include "hostsim/panel_render.h"
#include "hostsim/panel_script.h"
#include "hostsim/panel_toolkit.h"
#include "hostsim/state_lines.h"
#include "tools/atomic_output.h"
#include "tools/commands.h"
#include "tools/progress.h"

namespace tools {

namespace {

// Every item's final motion at the frame, in one evaluation; a scene shown
// keeps no log of it. The first evaluation of a large scene finds every
// event's source by name, which takes a while: it shows progress.
void showScene(SceneSession &session, int frame) {
  hostsim::Host &host = session.host();
  bool logCalls = host.services.logCalls;
  host.services.logCalls = false;
  // A handler may add items; those are not part of the scene that was shown.
  std::vector<ItemId> items;
  for (const hostsim::Item &item : host.scene.items()) items.push_back(item.id);
  // Frames become seconds here: frame 15 at 30 frames per second is 0.5.
  double time_s = frame / host.scene.framesPerSecond;
  Progress progress("showing frame " + std::to_string(frame) + ": item",
                    static_cast<long long>(items.size()));
  // Has to stay alive across the loop, so that the items share a single evaluation.
  hostsim::Motion::Evaluation evaluation(host.motion);
  for (size_t i = 0; i < items.size(); ++i) {
    host.motion.finalMotion(items[i], time_s);
    progress.update(static_cast<long long>(i + 1));
  }
  host.services.logCalls = logCalls;
}

}  // namespace

PanelOutcome playPanel(SceneSession &session, ItemId item, const std::string &scriptText,
                       const std::string &scriptName, const std::string &png,
                       std::optional<int> frame) {
  if (!png.empty() && !hostsim::canRenderPng()) {
    throw CommandError("PNG output is not available in this build (it has no cairo)");
  }
  std::string error;
  std::optional<hostsim::PanelScript> script = hostsim::parsePanelScript(scriptText, error);
  if (!script) throw CommandError(scriptName + " " + error);
  const hostsim::ServerInfo *server = session.module().find(CLASS_ITEM_MOTION_INTERFACE);
  if (!server) throw CommandError(session.module().path() + " has no settings panel");

  showScene(session, frame.value_or(session.scene().firstFrame));
  void *instance = session.instanceOf(item);
  hostsim::HostServices &services = session.host().services;
  bool echo = services.echoMessages;
  bool log = services.logCalls;
  services.echoMessages = true;
  // A script may run to thousands of actions; what it did is not looked at
  // afterwards, so neither the host's calls nor the panel's are kept.
  services.logCalls = false;
  hostsim::PanelToolkit toolkit(services);
  toolkit.recordOps = false;
  hostsim::PanelScriptPlayer player(toolkit, *script);
  player.finalPng = png;
  player.writeFile = [](const std::string &path, const std::string &bytes, std::string &why) {
    try {
      writeFileAtomically(path, bytes);
      return true;
    } catch (const CommandError &e) {
      why = e.what();
      return false;
    }
  };
  player.attach();
  toolkit.fieldResolver = [instance](const std::string &field) {
    return hostsim::instanceControl(instance, field);
  };
  int32_t result = server->activate(INTERFACE_VERSION, services.globalFunc(), instance);
  services.echoMessages = echo;
  services.logCalls = log;
  if (!player.error().empty()) throw CommandError(scriptName + " " + player.error());
  if (!player.played()) {
    throw CommandError("the panel did not open (activation result " + std::to_string(result) + ")");
  }
  PanelOutcome outcome;
  outcome.ok = player.closedWithOk();
  outcome.rendered = player.rendered();
  hostsim::BlockWriter writer;
  session.host().handler().save(instance, writer.state());
  outcome.blockLines = writer.lines();
  return outcome;
}

}  // namespace tools
