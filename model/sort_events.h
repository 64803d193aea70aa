/* The event list kept in order of put frames. */
#ifndef VESTROW_MODEL_SORT_EVENTS_H
#define VESTROW_MODEL_SORT_EVENTS_H

#include "model/motion_instance.h"

/* Orders the events in use by ascending putFrame (an exchange sort, not stable). */
void sortEvents(MotionInstance *instance);

#endif
