/* The host services the handler's activation stores for the life of the module:
 * every instance and every panel uses them. Null until the first activation
 * fetched them; a later activation that lacks one stores null for it. Defined
 * in module/handler.cpp, beside the activation that stores them. */
#ifndef VESTROW_SERVICES_MODULE_SERVICES_H
#define VESTROW_SERVICES_MODULE_SERVICES_H

#include "host/host.h"

extern ItemInfo *hostItemInfo;
extern SceneInfo *hostSceneInfo;
extern Messages *hostMessages;
extern FileRequestFunc *hostFileRequest;

#endif
