// The number of events a stored count stands for in the event list.
#pragma once

#include <stdint.h>

#include "model/motion_instance.h"

namespace persist {

// A count from a scene block or a file, cut to what the event list holds: above
// MAX_EVENTS the first MAX_EVENTS events are kept, below 0 none.
inline int32_t eventsHeld(int32_t count) {
  if (count < 0) return 0;
  return count > MAX_EVENTS ? MAX_EVENTS : count;
}

}  // namespace persist
