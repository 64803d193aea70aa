// The module's settings panel in the stand-in host, played by a fuzzed script
// and drawn as a PNG. The input's first line renames the scene's Box (so names
// in any bytes reach the item lists, the event list and the picture); the rest
// is the script. Whatever the script does, the panel must draw: a failed
// drawing, a picture that is no PNG or a breach of the toolkit's lifecycle
// rules aborts. File requests are answered with Cancel, so no file is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "hostsim/link/module_loader.h"
#include "hostsim/panel/panel_render.h"
#include "hostsim/panel/panel_script.h"
#include "hostsim/panel/panel_toolkit.h"
#include "hostsim/scene/built_in_scene.h"
#include "hostsim/stand_in_host.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

const hostsim::LoadedModule &module() {
  static std::unique_ptr<hostsim::LoadedModule> loaded = [] {
    return hostsim::LoadedModule::open(hostsim::moduleBesideExecutable());
  }();
  return *loaded;
}

bool isPng(const std::string &bytes) {
  return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  size_t newline = input.find('\n');
  if (newline == std::string::npos || newline > 64) return 0;
  std::string name = input.substr(0, newline);
  if (name.find('\0') != std::string::npos) return 0;  // a host name is a C string
  std::optional<hostsim::PanelScript> script;
  try {
    script = hostsim::parsePanelScript(input.substr(newline + 1));
  } catch (const hostsim::Fault &) {
    return 0;
  }
  for (hostsim::ScriptStep &step : script->steps) {
    if (step.action == hostsim::ScriptAction::File) step.action = hostsim::ScriptAction::FileCancel;
  }

  hostsim::Host host;
  host.scene = hostsim::builtInScene();
  host.scene.items().front().name = name;
  host.services.logCalls = false;
  check(host.activateHandler(module()) == ACTIVATE_OK);
  void *instance = host.attachHandler(host.scene.items()[1].id);  // Ball
  check(instance != nullptr);
  const hostsim::ServerInfo *server = module().find(CLASS_ITEM_MOTION_INTERFACE);
  check(server != nullptr);

  // A breach of the toolkit's rules, whatever the script, is a fault of the module.
  hostsim::ViolationScope violations([](const hostsim::Violation &) { std::abort(); });
  hostsim::PanelToolkit toolkit(host.services);
  toolkit.recordOps = false;
  hostsim::PanelScriptPlayer player(toolkit, *script);
  player.finalPng = "final.png";
  size_t pictures = 0;
  player.writeFile = [&](const std::string &, const std::string &bytes) {
    check(isPng(bytes));
    ++pictures;
  };
  player.attach();
  server->activate(INTERFACE_VERSION, host.services.globalFunc(), instance);
  check(player.played());
  // A step the panel refuses stops the play, but a picture never fails: the
  // step that stopped it is neither a render nor the close (which renders).
  if (!player.fault()) {
    check(pictures == player.rendered().size() && pictures >= 1);
    return 0;
  }
  const std::string &where = player.fault()->where();
  check(where.rfind("line ", 0) == 0);
  int line = std::atoi(where.c_str() + 5);
  for (const hostsim::ScriptStep &step : script->steps) {
    if (step.line != line) continue;
    check(step.action != hostsim::ScriptAction::Render &&
          step.action != hostsim::ScriptAction::Ok && step.action != hostsim::ScriptAction::Cancel);
  }
  return 0;
}
