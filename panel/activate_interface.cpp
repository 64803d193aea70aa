#include "module/handler.h"

// Filled in with the settings panel.
int32_t HOST_CALL activateInterface(int32_t version, GlobalFunc *global, void *local) {
  (void)version;
  (void)global;
  (void)local;
  return ACTIVATE_OK;
}
