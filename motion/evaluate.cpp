#include "module/handler.h"

// Filled in with the evaluation of the event list.
void HOST_CALL evaluate(void *instance, const MotionAccess *access) {
  (void)instance;
  (void)access;
}
