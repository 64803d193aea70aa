#include "module/handler.h"

// Filled in with the instance's block of scene lines.
int32_t HOST_CALL load(void *instance, const LoadState *state) {
  (void)instance;
  (void)state;
  return 0;
}

int32_t HOST_CALL save(void *instance, const SaveState *state) {
  (void)instance;
  (void)state;
  return 0;
}
