// The instance's block of scene lines:
//   "%d %d"          enable, eventCount
//   per event in use, in list order:
//   "%d"             itemType
//   "%s"             the source's name, alone on its line, spaces included
//   "%d %d %d %lf"   putFrame, startFrame, endFrame, playRate
//   "%d %lf" x 6     assign and amplitude of X, Y, Z, H, P, B
// Every line goes through a 128-byte buffer and is handed over with the length
// argument 128, whatever the length of its text. Each line is parsed on its own:
// its values fill in order up to the first text that is not a number, and the
// rest keep what they held (common/number_fields.h).
#include "persist/scene_lines.h"

#include <stdio.h>
#include <string.h>

#include "common/number_fields.h"
#include "model/motion_instance.h"
#include "persist/event_count.h"
#include "services/module_services.h"

namespace {

using persist::eventsHeld;

using LineReader = fields::FieldReader<fields::TextSource>;

// Copies `text` cut to fit `size` bytes with its terminator.
void copyText(char *to, size_t size, const char *text) {
  size_t length = strnlen(text, size - 1);
  memcpy(to, text, length);
  to[length] = '\0';
}

// ---- save ----

void writeLine(const SaveState *state, const char (&line)[STATE_LINE_LENGTH]) {
  state->write(state->hostData, line, STATE_LINE_LENGTH);
}

// Integers, then one double with "%lf"; "%.17g" when the "%lf" text would not
// fit the line (any double above about 1e90 here), which reads back exactly.
void formatNumbers(char (&line)[STATE_LINE_LENGTH], const int32_t *ints, int intCount,
                   double value) {
  int used = 0;
  for (int i = 0; i < intCount; ++i) {
    used += snprintf(line + used, sizeof line - used, "%d ", ints[i]);
  }
  size_t room = sizeof line - used;
  if (snprintf(line + used, room, "%lf", value) >= static_cast<int>(room)) {
    snprintf(line + used, room, "%.17g", value);
  }
}

// The host's current name of the source, so a renamed source is saved under
// its new name; the name read from the scene when there is no source yet or
// the host has no name for it, so an unresolved source keeps its name.
const char *sourceName(const MotionEvent &event) {
  if (event.itemId != 0 && hostItemInfo) {
    const char *name = hostItemInfo->name(event.itemId);
    if (name) return name;
  }
  return event.itemName;
}

void saveEvent(const SaveState *state, const MotionEvent &event) {
  char line[STATE_LINE_LENGTH];
  snprintf(line, sizeof line, "%d", event.itemType);
  writeLine(state, line);
  copyText(line, sizeof line, sourceName(event));
  writeLine(state, line);
  const int32_t frames[] = {event.putFrame, event.startFrame, event.endFrame};
  formatNumbers(line, frames, 3, event.playRate);
  writeLine(state, line);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    formatNumbers(line, &event.assign[channel], 1, event.amplitude[channel]);
    writeLine(state, line);
  }
}

// ---- load ----

// The next line of the block. An empty text when the host leaves the buffer
// as it was, and cut to the buffer when the host left it unterminated.
void readLine(const LoadState *state, char (&line)[STATE_LINE_LENGTH]) {
  line[0] = '\0';
  state->read(state->hostData, line, STATE_LINE_LENGTH);
  line[STATE_LINE_LENGTH - 1] = '\0';
}

void loadEvent(const LoadState *state, MotionEvent &event) {
  char line[STATE_LINE_LENGTH];
  readLine(state, line);
  fields::TextSource typeText(line);
  LineReader(typeText).readInt(event.itemType);

  readLine(state, line);
  copyText(event.itemName, sizeof event.itemName, line);

  readLine(state, line);
  fields::TextSource timingText(line);
  LineReader timing(timingText);
  timing.readInt(event.putFrame);
  timing.readInt(event.startFrame);
  timing.readInt(event.endFrame);
  timing.readDouble(event.playRate);

  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    readLine(state, line);
    fields::TextSource channelText(line);
    LineReader values(channelText);
    values.readInt(event.assign[channel]);
    values.readDouble(event.amplitude[channel]);
  }
}

}  // namespace

namespace vestrow::handler {

int32_t HOST_CALL save(void *instance, const SaveState *state) {
  const MotionInstance &motion = *static_cast<const MotionInstance *>(instance);
  const int32_t count = eventsHeld(motion.eventCount);
  char line[STATE_LINE_LENGTH];
  snprintf(line, sizeof line, "%d %d", motion.enable, count);
  writeLine(state, line);
  for (int32_t i = 0; i < count; ++i) saveEvent(state, motion.events[i]);
  return 0;
}

// Fills what the block holds and nothing else: itemId, resolved and
// selectedEvent keep their values, and the events keep the block's order, so
// the first evaluation looks every source up by its name.
int32_t HOST_CALL load(void *instance, const LoadState *state) {
  MotionInstance &motion = *static_cast<MotionInstance *>(instance);
  char line[STATE_LINE_LENGTH];
  readLine(state, line);
  fields::TextSource header(line);
  LineReader counts(header);
  counts.readInt(motion.enable);
  counts.readInt(motion.eventCount);
  motion.eventCount = eventsHeld(motion.eventCount);
  for (int32_t i = 0; i < motion.eventCount; ++i) loadEvent(state, motion.events[i]);
  return 0;
}

}  // namespace vestrow::handler
