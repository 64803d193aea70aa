// The "ItemMotionInterface" server: one activation is one life of the modal
// settings panel, which edits the instance in place. OK keeps the edits and takes
// "Enable"; Cancel puts back, byte for byte, the copy taken when it opened.
#include "panel/activate_interface.h"

#include <stdlib.h>
#include <string.h>

#include "model/motion_instance.h"
#include "panel/controls.h"
#include "panel/panel_values.h"
#include "services/module_services.h"
#include "services/module_texts.h"

namespace {

constexpr int32_t kInterfaceVersion = 1;
// How the panel's size departs from what the toolkit reports once laid out.
constexpr int32_t kWidthChange = -10;
constexpr int32_t kHeightChange = 5;

void resizePanel(PanelServices *services, Panel *panel) {
  int32_t width = 0;
  int32_t height = 0;
  services->getPanelTag(panel, PANEL_W, &width);
  services->getPanelTag(panel, PANEL_H, &height);
  width += kWidthChange;
  height += kHeightChange;
  services->setPanelTag(panel, PANEL_W, &width);
  services->setPanelTag(panel, PANEL_H, &height);
}

}  // namespace

namespace vestrow {

int32_t HOST_CALL activateInterface(int32_t version, GlobalFunc *global, void *local) {
  if (version != kInterfaceVersion) return ACTIVATE_BAD_VERSION;

  PanelServices *services = static_cast<PanelServices *>(global(GLOBAL_PANEL_SERVICES, 0));
  if (!services) {
    // Without a handler activation there is no message service to tell the user.
    if (hostMessages) {
      hostMessages->error("Unable to activate globalLWPanelServices",
                          "please add plugin lwpanel.p");
    }
    return ACTIVATE_BAD_GLOBAL;
  }

  MotionInstance *instance = static_cast<MotionInstance *>(local);
  MotionInstance *backup = static_cast<MotionInstance *>(malloc(sizeof(MotionInstance)));
  if (!backup) return ACTIVATE_OK;
  memcpy(backup, instance, sizeof(MotionInstance));

  instance->globalFunc = global;
  instance->panelServices = services;
  Panel *panel = services->createPanel(VESTROW_DESCRIPTION, services);
  if (!panel) {
    free(backup);
    return ACTIVATE_OK;
  }
  services->globalFunc = global;

  FixedLists lists;
  buildFixedLists(lists);
  if (!createAndPlaceControls(instance, panel, lists)) {
    // An incomplete panel is never shown; the instance is left as it came.
    services->destroyPanel(panel);
    memcpy(instance, backup, sizeof(MotionInstance));
    free(backup);
    return ACTIVATE_OK;
  }
  resizePanel(services, panel);
  loadDefaults(instance);
  bindCallbacks(instance);

  if (services->openPanel(panel, PANEL_OPEN_FLAGS)) {
    instance->enable = getIntTag(instance->enableCtl, TAG_VALUE);
  } else {
    memcpy(instance, backup, sizeof(MotionInstance));
  }
  services->destroyPanel(panel);
  free(backup);
  return ACTIVATE_OK;
}

}  // namespace vestrow
