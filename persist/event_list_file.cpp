#include "persist/event_list_file.h"

#include <stdio.h>

#include "module/host_services.h"
#include "persist/event_count.h"
#include "persist/event_list_path.h"
#include "persist/number_fields.h"

namespace {

using persist::eventsHeld;

using FileReader = persist::FieldReader<persist::FileSource>;

// Asks the requester for a file and derives filePath from it; false when the
// user cancelled or the path does not fit filePath, which then stays as it was.
bool chooseFile(MotionInstance &motion, const char *title, const char *pattern) {
  if (!hostFileRequest) return false;  // the handler was never activated
  char nameText[FILE_REQUEST_LENGTH];
  snprintf(nameText, sizeof nameText, "%s", pattern);
  char fullName[FILE_REQUEST_LENGTH] = "";
  if (hostFileRequest(title, nameText, motion.fileDir, fullName, FILE_REQUEST_LENGTH) <= 0) {
    return false;
  }
  // A requester may fill the buffers to the end without a terminator.
  fullName[FILE_REQUEST_LENGTH - 1] = '\0';
  motion.fileDir[FILE_TEXT_LENGTH - 1] = '\0';
  return eventListPath(fullName, motion.filePath, sizeof motion.filePath) != 0;
}

void readEvent(FileReader &in, MotionEvent &event) {
  in.readInt(event.itemType);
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

void redrawEventView(const MotionInstance &motion) {
  PanelControl *view = motion.eventViewCtl;
  if (view && view->drawControl) view->drawControl(view, MODE_REFRESH);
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
  persist::FileSource source(file);
  FileReader in(source);
  in.readInt(instance->enable);
  in.readInt(instance->eventCount);
  instance->eventCount = eventsHeld(instance->eventCount);
  for (int32_t i = 0; i < instance->eventCount; ++i) readEvent(in, instance->events[i]);
}

void HOST_CALL saveEventList(PanelControl *, void *instance) {
  MotionInstance &motion = *static_cast<MotionInstance *>(instance);
  if (!chooseFile(motion, "Save EventList As...", ">*.evl")) return;
  FILE *file = fopen(motion.filePath, "w");
  if (!file) return;
  writeEventList(file, &motion);
  fclose(file);
}

void HOST_CALL loadEventList(PanelControl *, void *instance) {
  MotionInstance &motion = *static_cast<MotionInstance *>(instance);
  if (chooseFile(motion, "Load EventList As...", "<*.evl")) {
    if (FILE *file = fopen(motion.filePath, "r")) {
      readEventList(file, &motion);
      motion.selectedEvent = -1;
      fclose(file);
    }
  }
  redrawEventView(motion);
}
