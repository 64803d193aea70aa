// What a person at an open panel can do, for a script or a test: find a control
// by what the panel shows of it, enter a value, press a button, pick an item,
// click the drawing area. Each action goes as a person's would: the value is
// checked and kept to the control's range, then the control's event callback
// runs. An action the panel cannot take (a hidden control, a value the control
// does not take, a name that reaches no control) throws a Fault that names the
// control and why; nothing has changed then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/panel/panel_toolkit.h"

namespace hostsim {

class PanelUser {
 public:
  PanelUser(PanelToolkit &toolkit, ToolkitPanel &panel) : toolkit_(toolkit), panel_(panel) {}

  // A control by what a user sees of it: its own label ("X assign", "Add
  // Event"), the label of its row (the text control whose right edge it stands
  // beside on the same line: "Put frame"), its number in the panel's creation
  // order ("#17", from #0), or its kind and place among the controls of that
  // kind ("popup 3", "toggle button 1", from 1; kinds as controlKindText()
  // names them). Case and blanks around names do not count. Labels come
  // first; one that names several controls reaches the one shown, else none.
  ToolkitControl &find(const std::string &name);

  // Every control a user operates (labels aside), in creation order, with each
  // name that find() takes for it as the panel stands: the labels that reach
  // it, then its number and its kind and place.
  struct NamedControl {
    const ToolkitControl *control;
    std::vector<std::string> names;
  };
  std::vector<NamedControl> namedControls();

  // Values: on or off (true, false, 1, 0); an option or its index; an item's
  // name or id; a whole number; a finite number. Returns, when a number field
  // holds another number than the one set once the module has had it (a
  // slider keeps within its range, a module may clamp), what it holds:
  // "Put frame holds 9999, not 99999"; else "".
  std::string set(ToolkitControl &control, const std::string &value);
  // A button, or a toggle button, which flips.
  void press(ToolkitControl &control);
  // Chooses `name` in the item list that is shown.
  void pickItem(const std::string &name);
  // A click in the first shown area control at (x, y) from its area's top left.
  void clickArea(int32_t x, int32_t y);

 private:
  // The control `name` reaches, or null with `why` set.
  ToolkitControl *lookup(const std::string &name, std::string &why);

  PanelToolkit &toolkit_;
  ToolkitPanel &panel_;
};

// A control's two names that do not depend on labels: "#17", "popup 3".
std::string creationName(const ToolkitControl &control);
std::string kindPlaceName(const ToolkitControl &control);

}  // namespace hostsim
