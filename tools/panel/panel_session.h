// Plays a panel script on one item's settings panel inside a scene session.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/panel/panel_toolkit.h"
#include "tools/session/scene_session.h"

namespace tools {

struct PanelOutcome {
  bool ok = false;                      // closed with OK
  std::vector<std::string> rendered;    // PNG files written
  std::vector<std::string> blockLines;  // the instance's block as the module saves it now
};

// Shows the scene at `frame` (by default its first) as a host does before a
// person can open a settings panel: every item evaluated, so every instance has
// run and found the items its events name. Then opens the settings panel of
// `item`'s instance (made when it has none), plays `scriptText` and renders
// `png` (when given) just before the panel closes. Throws CommandError naming
// `scriptName` and the line on a script fault.
PanelOutcome playPanel(SceneSession &session, ItemId item, const std::string &scriptText,
                       const std::string &scriptName, const std::string &png,
                       std::optional<int> frame = std::nullopt);

// Shows the scene at `frame`, then opens the settings panel of `item`'s
// instance (made when it has none) as a host does: the module's own
// activateInterface, with `user` playing the open panel (its result is OK or
// Cancel) and `prepare` given the toolkit before the panel opens. The
// instance. Throws CommandError when the panel does not open.
void *openItemPanel(SceneSession &session, ItemId item, std::optional<int> frame,
                    const std::function<int32_t(hostsim::ToolkitPanel &)> &user,
                    const std::function<void(hostsim::PanelToolkit &)> &prepare = {});

// Shows the scene at `frame` as playPanel does, opens `item`'s settings panel
// and lists, one line each, every control a script can operate: its creation
// number, its kind, each name a script can give it as the panel opens (the
// toolkit's find() takes every one), and what it takes. The panel is then
// cancelled.
std::string listPanelControls(SceneSession &session, ItemId item,
                              std::optional<int> frame = std::nullopt);

}  // namespace tools
