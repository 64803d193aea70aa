/* The host's global lookup, handed to every server activation. */
#ifndef VESTROW_HOST_GLOBAL_H
#define VESTROW_HOST_GLOBAL_H

#include "host/abi.h"

HOST_BEGIN_C

/* Returns the record or function the host serves under `name`, or null when
 * it has none. `use` is 0 for a lookup whose result the caller keeps.
 * Owned by the host, valid while the module is loaded, as is every service it
 * returns; called on the host's thread, during an activation or a call the
 * host made into the module. */
typedef void *(HOST_CALL GlobalFunc)(const char *name, int32_t use);

/* Names of the services the module asks for. */
#define GLOBAL_ITEM_INFO "LW Item Info"
#define GLOBAL_SCENE_INFO "LW Scene Info"
#define GLOBAL_MESSAGES "Info Messages"
#define GLOBAL_FILE_REQUEST "File Request"
#define GLOBAL_PANEL_SERVICES "LWPanelServices"

HOST_END_C

#endif
