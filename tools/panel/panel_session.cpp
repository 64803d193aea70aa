/*
 * Opens an item's settings panel through the module's own activation call and lets a callback act
 * as the user. openItemPanel evaluates the scene, makes the toolkit, hands it to `prepare`, and
 * then passes the open panel to `user`. playPanel puts a script player behind these two callbacks
 * and afterwards saves the instance to get its block; listPanelControls uses them to describe the
 * controls and then cancels. The toolkit exists only while openItemPanel runs, so a pointer to it
 * must not be followed later.
 */
#include "tools/panel/panel_session.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "hostsim/link/state_lines.h"
#include "hostsim/panel/panel_render.h"
#include "hostsim/panel/panel_script.h"
#include "hostsim/panel/panel_toolkit.h"
#include "hostsim/panel/panel_user.h"
#include "hostsim/text/names.h"
#include "hostsim/text/printable.h"
#include "tools/commands.h"
#include "tools/session/progress.h"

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
  // Ids are copied first, so that items added during the evaluation cannot disturb the loop below.
  for (const hostsim::Item &item : host.scene.items()) items.push_back(item.id);
  // Motion is asked for in seconds: frame 60 at 30 frames per second is 2.
  double time_s = frame / host.scene.framesPerSecond;
  Progress progress("showing frame " + std::to_string(frame) + ": item",
                    static_cast<long long>(items.size()));
  hostsim::Motion::Evaluation evaluation(host.motion);
  for (size_t i = 0; i < items.size(); ++i) {
    host.motion.finalMotion(items[i], time_s);
    progress.update(static_cast<long long>(i + 1));
  }
  host.services.logCalls = logCalls;
}

}  // namespace

void *openItemPanel(SceneSession &session, ItemId item, std::optional<int> frame,
                    const std::function<int32_t(hostsim::ToolkitPanel &)> &user,
                    const std::function<void(hostsim::PanelToolkit &)> &prepare) {
  // Looked up before the scene is shown, so a module without a panel is refused before the long
  // evaluation.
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
  // Set only when the module really opens a panel and the toolkit calls the driver. The activation
  // result alone is not relied on to tell that; it only goes into the message.
  bool opened = false;
  toolkit.driver = [&](hostsim::ToolkitPanel &panel) {
    opened = true;
    return user(panel);
  };
  // Must come before activate, because `user` may depend on what `prepare` sets up, as the script
  // player in playPanel does.
  if (prepare) prepare(toolkit);
  int32_t result = server->activate(INTERFACE_VERSION, services.globalFunc(), instance);
  // Put back before the test below, so that a panel that did not open still leaves the session
  // with its earlier settings.
  services.echoMessages = echo;
  services.logCalls = log;
  if (!opened) {
    throw CommandError("the panel did not open (activation result " + std::to_string(result) + ")");
  }
  return instance;
}

namespace {

// What a control takes from a script, in a few words.
std::string whatItTakes(hostsim::PanelToolkit &toolkit, const hostsim::ToolkitControl &c) {
  switch (c.kind) {
    case hostsim::ControlKind::Choice:
    case hostsim::ControlKind::Popup: {
      std::string options;
      for (const std::string &text : c.texts)
        options += (options.empty() ? "" : ", ") + hostsim::trimmed(text);
      return "set: " + options;
    }
    case hostsim::ControlKind::ItemList: {
      // Only the number of entries is shown, since a list of items can be as long as the scene.
      size_t count = toolkit.listEntries(c).size();
      return "set or pick: an item's name (" + std::to_string(count) + " in the list)";
    }
    case hostsim::ControlKind::MiniSlider:
      return "set: a whole number, " + std::to_string(c.desc.word[1]) + " to " +
             std::to_string(c.desc.word[2]);
    case hostsim::ControlKind::Float:
      return "set: a number";
    case hostsim::ControlKind::Bool:
    case hostsim::ControlKind::BoolButton:
      return "set: on or off; press flips it";
    case hostsim::ControlKind::Button:
      return "press";
    case hostsim::ControlKind::Area:
      return "click row N, click y PIXELS";
    case hostsim::ControlKind::Text:
      break;
  }
  return "";
}

}  // namespace

PanelOutcome playPanel(SceneSession &session, ItemId item, const std::string &scriptText,
                       const std::string &scriptName, const std::string &png,
                       std::optional<int> frame) {
  // This check and the parsing of the script come first, so that a request that cannot succeed
  // fails before the scene is evaluated or an instance is made.
  if (!png.empty() && !hostsim::canRenderPng()) {
    throw CommandError("PNG output is not available in this build (it has no cairo)");
  }
  hostsim::PanelScript script;
  try {
    script = hostsim::parsePanelScript(scriptText);
  } catch (const hostsim::Fault &fault) {
    throw CommandError(scriptName + " " + fault.what());
  }

  // Starts empty because the player needs the toolkit, which exists only inside openItemPanel. The
  // prepare callback fills it, and the user callback may follow it only after that.
  std::optional<hostsim::PanelScriptPlayer> player;
  void *instance = openItemPanel(
      session, item, frame, [&](hostsim::ToolkitPanel &panel) { return player->play(panel); },
      [&](hostsim::PanelToolkit &toolkit) {
        player.emplace(toolkit, script);
        player->finalPng = png;
      });
  // A fault in the script is picked up from the player once activation has returned, and ends the
  // call before any outcome is built.
  if (player->fault()) throw CommandError(scriptName + " " + player->fault()->what());
  PanelOutcome outcome;
  outcome.ok = player->closedWithOk();
  outcome.rendered = player->rendered();
  // The instance is saved after the panel has closed, with OK or Cancel alike, so the lines show
  // what the module holds at that point.
  hostsim::BlockWriter writer;
  session.host().handler().save(instance, writer.state());
  outcome.blockLines = writer.lines();
  return outcome;
}

std::string listPanelControls(SceneSession &session, ItemId item, std::optional<int> frame) {
  std::string text;
  // Set by the prepare callback and used only in the user callback, while the toolkit it points to
  // still exists.
  hostsim::PanelToolkit *open = nullptr;
  openItemPanel(
      session, item, frame,
      [&](hostsim::ToolkitPanel &panel) {
        char line[512];
        std::snprintf(line, sizeof line, "%-3s %-14s %-40s %s\n", "#", "kind", "names",
                      "what a script does with it");
        text += line;
        for (const auto &entry : hostsim::PanelUser(*open, panel).namedControls()) {
          std::string names;
          for (const std::string &name : entry.names) {
            names += (names.empty() ? "" : ", ") + ("\"" + name + "\"");
          }
          // A control without a name at this moment is still listed, so that its number and kind
          // can be seen.
          if (names.empty()) names = "(none now)";
          if (entry.control->erased) names += " (hidden)";
          std::snprintf(line, sizeof line, "%-3d %-14s %-40s %s\n", entry.control->index,
                        hostsim::controlKindText(entry.control->kind),
                        hostsim::printable(names).c_str(),
                        hostsim::printable(whatItTakes(*open, *entry.control)).c_str());
          text += line;
        }
        // Zero is the result for Cancel, so listing the controls does not confirm the panel.
        return 0;
      },
      [&](hostsim::PanelToolkit &toolkit) { open = &toolkit; });
  return text;
}

}  // namespace tools
