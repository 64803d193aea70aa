/* The motion handler's working operation: at the host's time, the event that
 * covers it drives the target's position and rotation from its source item. */
#ifndef VESTROW_MOTION_EVALUATE_H
#define VESTROW_MOTION_EVALUATE_H

#include "host/host.h"

namespace vestrow::handler {

void HOST_CALL evaluate(void *instance, const MotionAccess *access);

}  // namespace vestrow::handler

#endif
