// Plays a panel script on one item's settings panel inside a scene session.
#pragma once

#include <string>
#include <vector>

#include "tools/scene_session.h"

namespace tools {

struct PanelOutcome {
  bool ok = false;                      // closed with OK
  std::vector<std::string> rendered;    // PNG files written
  std::vector<std::string> blockLines;  // the instance's block as the module saves it now
};

// Opens the settings panel of `item`'s instance (made when it has none), plays
// `scriptText` and renders `png` (when given) just before the panel closes.
// Throws CommandError naming `scriptName` and the line on a script fault.
PanelOutcome playPanel(SceneSession &session, ItemId item, const std::string &scriptText,
                       const std::string &scriptName, const std::string &png);

}  // namespace tools
