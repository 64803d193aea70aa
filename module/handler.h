/* The module's startup and shutdown, the "ItemMotionHandler" server's activation,
 * and the handler operations that belong to no lower folder. Activation fills
 * the handler table with these and with the operations of motion/ (evaluate)
 * and persist/ (load, save); the descriptor names the activations. */
#ifndef VESTROW_MODULE_HANDLER_H
#define VESTROW_MODULE_HANDLER_H

#include "host/host.h"

namespace vestrow {

int32_t HOST_CALL moduleStartup(void);
void HOST_CALL moduleShutdown(void);

int32_t HOST_CALL activateHandler(int32_t version, GlobalFunc *global, void *local);

namespace handler {

void *HOST_CALL create(void);
void HOST_CALL destroy(void *instance);
int32_t HOST_CALL copy(const void *from, void *to);
const char *HOST_CALL description(void);
const ItemId *HOST_CALL listUsedItems(void *instance);

}  // namespace handler

}  // namespace vestrow

#endif
