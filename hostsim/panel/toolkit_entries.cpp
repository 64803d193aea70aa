/*
 * Routes the plain function pointers a module calls to the C++ toolkit that should answer. The
 * pointers carry no object, so the toolkit is found anew at each call: createPanel by the address
 * of the services record, the other entries by asking the registered toolkits which one knows the
 * handle. The table in owners() is the shared state: openPanelEntries() adds a toolkit to it and
 * closePanelEntries() takes it out. A call that reaches no toolkit is reported and gives null,
 * zero or nothing.
 */
#include "hostsim/panel/toolkit_entries.h"

#include <map>
#include <string>

#include "hostsim/diagnostics.h"
#include "hostsim/panel/panel_toolkit.h"

namespace hostsim {

namespace {

// The toolkit behind each services record the module may hand back.
std::map<const PanelServices *, PanelToolkit *> &owners() {
  // Built at first use and shared by all toolkits. It holds bare pointers and owns neither side,
  // so an entry must be removed before its toolkit goes away. There is no lock around it.
  static std::map<const PanelServices *, PanelToolkit *> table;
  return table;
}

// The toolkit of a panel or control handle; all live toolkits are searched, so
// several hosts (and toolkits) may coexist in one test program.
PanelToolkit *toolkitOfPanel(Panel *panel) {
  // The handle is only passed to each toolkit's own lookup, not read here, so one that no toolkit
  // knows simply ends the loop with null.
  for (auto &entry : owners()) {
    if (entry.second->panel(panel)) return entry.second;
  }
  return nullptr;
}
PanelToolkit *toolkitOfControl(PanelControl *control) {
  for (auto &entry : owners()) {
    if (entry.second->control(control)) return entry.second;
  }
  return nullptr;
}

// A handle no live toolkit gave out (never given, or its toolkit is gone): the
// call is answered with nothing and reported.
void unknownHandle(const char *op) {
  // Reports and returns, so each entry must still give its own empty answer afterwards.
  reportViolation({std::string(op) + " with a handle no toolkit gave out", ""});
}

// No panel exists yet to search by, so the services record's address is the key. A copy of the
// record at another address has no owner here, and a call with it is reported.
Panel *HOST_CALL createPanelEntry(const char *title, PanelServices *services) {
  auto found = owners().find(services);
  if (found != owners().end()) return found->second->createPanel(title);
  unknownHandle("createPanel");
  return nullptr;
}
void HOST_CALL destroyPanelEntry(Panel *panel) {
  // Returning the void call leaves the function at once, which keeps a handled call from reaching
  // the report below. The other void entries work the same way.
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) return toolkit->destroyPanel(panel);
  unknownHandle("destroyPanel");
}
int32_t HOST_CALL openPanelEntry(Panel *panel, int32_t flags) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) return toolkit->openPanel(panel, flags);
  unknownHandle("openPanel");
  return 0;
}
// For an unknown handle `value` is not written, so the caller's variable keeps what it held.
void HOST_CALL getPanelTagEntry(Panel *panel, int32_t tag, int32_t *value) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) return toolkit->getPanelTag(panel, tag, value);
  unknownHandle("getPanelTag");
}
void HOST_CALL setPanelTagEntry(Panel *panel, int32_t tag, const int32_t *value) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) return toolkit->setPanelTag(panel, tag, value);
  unknownHandle("setPanelTag");
}
PanelControl *HOST_CALL createControlEntry(Panel *panel, const char *kind, const ControlDesc *desc,
                                           const char *label) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) {
    return toolkit->createControl(panel, kind, desc, label);
  }
  unknownHandle("createControl");
  return nullptr;
}
// Control entries search by the control handle alone; the caller does not pass the panel.
void HOST_CALL drawControlEntry(PanelControl *control, int32_t mode) {
  if (PanelToolkit *toolkit = toolkitOfControl(control)) return toolkit->drawControl(control, mode);
  unknownHandle("drawControl");
}
void HOST_CALL getControlTagEntry(PanelControl *control, int32_t tag, PanelValue *value) {
  if (PanelToolkit *toolkit = toolkitOfControl(control)) {
    return toolkit->getControlTag(control, tag, value);
  }
  unknownHandle("getControlTag");
}
void HOST_CALL setControlTagEntry(PanelControl *control, int32_t tag, const PanelValue *value) {
  if (PanelToolkit *toolkit = toolkitOfControl(control)) {
    return toolkit->setControlTag(control, tag, value);
  }
  unknownHandle("setControlTag");
}
// The drawing entries take a panel rather than a control, so they find their toolkit as the panel
// entries do.
void HOST_CALL plotPixelEntry(Panel *panel, int32_t colour, int32_t x, int32_t y) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) return toolkit->plotPixel(panel, colour, x, y);
  unknownHandle("plotPixel");
}
void HOST_CALL fillBoxEntry(Panel *panel, int32_t colour, int32_t x, int32_t y, int32_t w,
                            int32_t h) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) {
    return toolkit->fillBox(panel, colour, x, y, w, h);
  }
  unknownHandle("fillBox");
}
void HOST_CALL writeTextEntry(Panel *panel, const char *text, int32_t colour, int32_t x,
                              int32_t y) {
  if (PanelToolkit *toolkit = toolkitOfPanel(panel)) {
    return toolkit->writeText(panel, text, colour, x, y);
  }
  unknownHandle("writeText");
}

}  // namespace

// Registering a services record again replaces its toolkit, since the table keeps one per address.
void openPanelEntries(PanelToolkit &toolkit, PanelServices &services, PanelDrawOps &drawOps) {
  services.createPanel = createPanelEntry;
  services.destroyPanel = destroyPanelEntry;
  services.openPanel = openPanelEntry;
  services.getPanelTag = getPanelTagEntry;
  services.setPanelTag = setPanelTagEntry;
  services.createControl = createControlEntry;
  drawOps.plotPixel = plotPixelEntry;
  drawOps.fillBox = fillBoxEntry;
  drawOps.writeText = writeTextEntry;
  // Only the address is stored, so the drawing record must live as long as the module may draw
  // through these services.
  services.drawOps = &drawOps;
  owners()[&services] = &toolkit;
}

// The function pointers in the record stay set: a later createPanel through it is reported and
// gives null. Closing a record that was not registered does nothing.
void closePanelEntries(const PanelServices &services) {
  owners().erase(&services);
}

// These entries reach a toolkit only if its control() knows the record's handle; filling the
// record does not register it.
void fillControlEntries(PanelControl &record) {
  record.drawControl = drawControlEntry;
  record.getControlTag = getControlTagEntry;
  record.setControlTag = setControlTagEntry;
}

}  // namespace hostsim
