/* The host services the handler's activation stores for the life of the module:
 * every instance and every panel uses them. Null until the first activation
 * fetched them. */
#ifndef VESTROW_MODULE_HOST_SERVICES_H
#define VESTROW_MODULE_HOST_SERVICES_H

#include "host/host.h"

HOST_BEGIN_C

extern ItemInfo *hostItemInfo;
extern SceneInfo *hostSceneInfo;
extern Messages *hostMessages;
extern FileRequestFunc *hostFileRequest;

HOST_END_C

#endif
