// Panel scripts: the user's actions on a settings panel, one per line, played
// by the toolkit's modal openPanel.
//
//   # a comment; blank lines are skipped
//   set CONTROL = VALUE   enter a value, as the user would (fires the control's callback)
//   press CONTROL         press a button (a toggle button flips)
//   pick NAME             choose an item by name in the item list that is shown
//   click row N           click the event list in row N (0 the first event row, -1 the header)
//   click y Y             click the event list Y pixels below its top
//   file PATH             the next file request answers PATH
//   file cancel           the next file request is cancelled
//   render PNG            write the panel as it stands to a PNG file
//   ok                    close the panel with OK
//   cancel                close the panel with Cancel
//
// CONTROL names a control by what the host sees of it (PanelToolkit::find): its
// own label ("X assign", "Add Event", "Enable"), the label of its row, which
// names the control beside it ("Put frame", "Item type", "Item list"), its
// number in the panel's creation order ("#17"), or its kind and place among
// the controls of its kind ("toggle button 1", "float field 2"). Blanks around
// names and values do not count, nor does case.
// VALUE depends on the control: on or off; an option ("Bone", "(none)", "Y")
// or its index; an item name; a whole number; a number.
// The script ends with ok or cancel, and nothing follows them. Lines end in
// LF, CR LF or CR; control bytes other than the tab are refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/diagnostics.h"
#include "hostsim/panel/panel_toolkit.h"

namespace hostsim {

enum class ScriptAction {
  Set,
  Press,
  Pick,
  ClickRow,
  ClickY,
  File,
  FileCancel,
  Render,
  Ok,
  Cancel
};

struct ScriptStep {
  int line = 0;
  ScriptAction action = ScriptAction::Ok;
  std::string target;  // control, item name, path or PNG file
  std::string value;   // for set
  int32_t number = 0;  // for click
};

struct PanelScript {
  std::vector<ScriptStep> steps;
};

// Largest script the command reads: tens of thousands of actions.
constexpr size_t PANEL_SCRIPT_MAX_FILE = 1u << 20;

// The script in `text`. A text that is no script throws a Fault placed at its
// line ("line N"), or at none for the script as a whole.
PanelScript parsePanelScript(const std::string &text);

// Plays a script as the toolkit's driver. A step that cannot be done stops the
// play and closes the panel with Cancel; fault() then says why, placed at the
// step's line ("line N: why"). Nothing is thrown out of the play, which runs
// inside the module's activation.
class PanelScriptPlayer {
 public:
  PanelScriptPlayer(PanelToolkit &toolkit, PanelScript script);

  // Installs this player as the toolkit's driver; the player must outlive the play.
  void attach();
  int32_t play(ToolkitPanel &panel);

  // Rendered just before the closing ok or cancel, when set.
  std::string finalPng;
  // Writes each picture's bytes to its file, throwing a Fault when it cannot.
  // Unset, the picture is an OutputFile, as every file written is.
  std::function<void(const std::string &path, const std::string &bytes)> writeFile;
  // Why the play stopped before the script's close, if it did.
  const std::optional<Fault> &fault() const { return fault_; }
  bool played() const { return played_; }
  // Whether the script closed the panel with ok (false for cancel or an error).
  bool closedWithOk() const { return closedWithOk_; }
  // PNG files written, in order.
  const std::vector<std::string> &rendered() const { return rendered_; }
  // Values set that the panel holds otherwise ("line 3: Put frame holds
  // 9999, not 99999"), for the player to show as warnings.
  const std::vector<std::string> &warnings() const { return warnings_; }

  // Does one step as play() does, on an open panel; throws a Fault when the
  // panel cannot take it. Ok and cancel do nothing here: closing is the driver's.
  void step(ToolkitPanel &panel, const ScriptStep &s);

 private:
  void render(ToolkitPanel &panel, const std::string &path);

  PanelToolkit &toolkit_;
  PanelScript script_;
  std::optional<Fault> fault_;
  bool played_ = false;
  bool closedWithOk_ = false;
  std::vector<std::string> rendered_;
  std::vector<std::string> warnings_;
};

}  // namespace hostsim
