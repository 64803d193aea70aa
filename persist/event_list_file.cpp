/*
 * Writes the event list as text and reads it back in the same field order, so a change on one side
 * needs the same change on the other. Both cut the count to the list's capacity before looping,
 * which keeps the loops inside the events array.
 */
#include "persist/event_list_file.h"

#include <stdio.h>

#include "common/number_fields.h"
#include "persist/event_count.h"

namespace {

using persist::eventsHeld;

using FileReader = fields::FieldReader<fields::FileSource>;

void readEvent(FileReader &in, MotionEvent &event) {
  in.readInt(event.itemType);
  // The file holds the identifier signed, so 0x80000001 stands there as -2147483647. The event
  // takes the value only when a number was read.
  int32_t itemId = static_cast<int32_t>(event.itemId);
  if (in.readInt(itemId)) event.itemId = static_cast<ItemId>(itemId);
  in.readInt(event.putFrame);
  in.readInt(event.startFrame);
  in.readInt(event.endFrame);
  in.readDouble(event.playRate);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    in.readInt(event.assign[channel]);
    in.readDouble(event.amplitude[channel]);
  }
}

}  // namespace

void writeEventList(FILE *file, const MotionInstance *instance) {
  const int32_t count = eventsHeld(instance->eventCount);
  fprintf(file, "%d %d\n", instance->enable, count);
  for (int32_t i = 0; i < count; ++i) {
    const MotionEvent &event = instance->events[i];
    fprintf(file, "%d %d\n", event.itemType, static_cast<int32_t>(event.itemId));
    fprintf(file, "%d %d %d %lf\n", event.putFrame, event.startFrame, event.endFrame,
            event.playRate);
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
      fprintf(file, "%d %lf\n", event.assign[channel], event.amplitude[channel]);
    }
  }
}

void readEventList(FILE *file, MotionInstance *instance) {
  fields::FileSource source(file);
  FileReader in(source);
  in.readInt(instance->enable);
  in.readInt(instance->eventCount);
  // Without a readable count the old one stays, and the reads below change nothing because reading
  // has already stopped.
  instance->eventCount = eventsHeld(instance->eventCount);
  for (int32_t i = 0; i < instance->eventCount; ++i) readEvent(in, instance->events[i]);
}
