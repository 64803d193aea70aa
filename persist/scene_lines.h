/* The instance's block of scene lines: what the handler's save writes through
 * the host's SaveState and its load reads back through the LoadState. */
#ifndef VESTROW_PERSIST_SCENE_LINES_H
#define VESTROW_PERSIST_SCENE_LINES_H

#include "host/host.h"

namespace vestrow::handler {

int32_t HOST_CALL save(void *instance, const SaveState *state);
int32_t HOST_CALL load(void *instance, const LoadState *state);

}  // namespace vestrow::handler

#endif
