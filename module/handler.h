/* The "ItemMotionHandler" server: its activation and the operations of its table. */
#ifndef VESTROW_MODULE_HANDLER_H
#define VESTROW_MODULE_HANDLER_H

#include "host/host.h"
#include "model/motion_instance.h"

HOST_BEGIN_C

/* The text description returns and the panel's title. */
#define VESTROW_DESCRIPTION "Vestrow ver1.04c"
#define VESTROW_SERVER_NAME "ZR_Vestrow"

int32_t HOST_CALL moduleStartup(void);
void HOST_CALL moduleShutdown(void);

int32_t HOST_CALL activateHandler(int32_t version, GlobalFunc *global, void *local);

void *HOST_CALL create(void);
void HOST_CALL destroy(void *instance);
int32_t HOST_CALL copy(const void *from, void *to);
const char *HOST_CALL description(void);
const ItemId *HOST_CALL listUsedItems(void *instance);

/* Scene lines, in persist/. */
int32_t HOST_CALL load(void *instance, const LoadState *state);
int32_t HOST_CALL save(void *instance, const SaveState *state);

/* The working operation, in motion/. */
void HOST_CALL evaluate(void *instance, const MotionAccess *access);

/* The "ItemMotionInterface" server, in panel/. */
int32_t HOST_CALL activateInterface(int32_t version, GlobalFunc *global, void *local);

HOST_END_C

#endif
