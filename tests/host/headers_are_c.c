/* The host records are plain C: this file compiles them as C with -pedantic,
 * and the win32 build checks every fixed offset as it does. */
#include "host/host.h"
#include "model/motion_instance.h"

int hostHeadersCompileAsC(void) {
  return (int)sizeof(MotionInstance) + (int)sizeof(PanelServices);
}
