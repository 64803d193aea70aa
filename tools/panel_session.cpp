#include "tools/panel_session.h"

#include <optional>

#include "hostsim/instance_fields.h"
#include "hostsim/panel_render.h"
#include "hostsim/panel_script.h"
#include "hostsim/panel_toolkit.h"
#include "hostsim/state_lines.h"
#include "tools/commands.h"

namespace tools {

PanelOutcome playPanel(SceneSession &session, ItemId item, const std::string &scriptText,
                       const std::string &scriptName, const std::string &png) {
  if (!png.empty() && !hostsim::canRenderPng()) {
    throw CommandError("PNG output is not available in this build (it has no cairo)");
  }
  std::string error;
  std::optional<hostsim::PanelScript> script = hostsim::parsePanelScript(scriptText, error);
  if (!script) throw CommandError(scriptName + " " + error);
  const hostsim::ServerInfo *server = session.module().find(CLASS_ITEM_MOTION_INTERFACE);
  if (!server) throw CommandError(session.module().path() + " has no settings panel");

  void *instance = session.instanceOf(item);
  hostsim::HostServices &services = session.host().services;
  bool echo = services.echoMessages;
  services.echoMessages = true;
  hostsim::PanelToolkit toolkit(services);
  hostsim::PanelScriptPlayer player(toolkit, *script);
  player.finalPng = png;
  player.attach();
  toolkit.fieldResolver = [instance](const std::string &field) {
    return hostsim::instanceControl(instance, field);
  };
  int32_t result = server->activate(INTERFACE_VERSION, services.globalFunc(), instance);
  services.echoMessages = echo;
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
