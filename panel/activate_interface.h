/* The "ItemMotionInterface" server's activation: one activation is one life of
 * the modal settings panel of the instance the host hands over. */
#ifndef VESTROW_PANEL_ACTIVATE_INTERFACE_H
#define VESTROW_PANEL_ACTIVATE_INTERFACE_H

#include "host/host.h"

namespace vestrow {

int32_t HOST_CALL activateInterface(int32_t version, GlobalFunc *global, void *local);

}  // namespace vestrow

#endif
