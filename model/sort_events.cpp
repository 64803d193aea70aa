#include "model/sort_events.h"

// Exchange sort, kept as the stored lists expect: deleting an event relies on it
// moving a record with putFrame 32767 behind every smaller one.
void sortEvents(MotionInstance *instance) {
  MotionEvent *events = instance->events;
  for (int32_t i = 0; i < instance->eventCount - 1; ++i) {
    for (int32_t j = i + 1; j < instance->eventCount; ++j) {
      if (events[i].putFrame > events[j].putFrame) {
        MotionEvent swap = events[i];
        events[i] = events[j];
        events[j] = swap;
      }
    }
  }
}
