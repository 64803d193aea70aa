// Scene load over arbitrary blocks: the input's lines, split at "\n", are the
// lines the host hands to load. Beyond crashes, leaks and undefined behaviour it
// checks what load promises: a count the event list holds, every name
// terminated within itemName, and a saved block that loads and saves again to
// the same lines; and that the host side's reading of the block (inspect's)
// holds what load holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostsim/files/stored_block.h"
#include "hostsim/link/state_lines.h"
#include "model/motion_instance.h"
#include "module/handler.h"
#include "persist/scene_lines.h"

namespace {

using vestrow::handler::create;
using vestrow::handler::destroy;
using vestrow::handler::load;
using vestrow::handler::save;

std::vector<std::string> splitLines(const uint8_t *data, size_t size) {
  std::vector<std::string> lines;
  const char *text = reinterpret_cast<const char *>(data);
  size_t start = 0;
  for (size_t at = 0; at <= size; ++at) {
    if (at == size || text[at] == '\n') {
      if (at > start || at < size) lines.emplace_back(text + start, at - start);
      start = at + 1;
    }
  }
  return lines;
}

std::vector<std::string> saved(MotionInstance *instance) {
  hostsim::BlockWriter writer;
  save(instance, writer.state());
  return writer.lines();
}

void loadInto(MotionInstance *instance, const std::vector<std::string> &lines) {
  hostsim::BlockReader reader(lines);
  load(instance, reader.state());
}

void check(bool holds) {
  if (!holds) std::abort();
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkHostReading(const std::vector<std::string> &lines, const MotionInstance &instance) {
  hostsim::StoredBlock block = hostsim::readStoredBlock(lines);
  check(block.enable == instance.enable);
  check(block.events.size() == static_cast<size_t>(instance.eventCount));
  for (size_t i = 0; i < block.events.size(); ++i) {
    const hostsim::StoredEvent &host = block.events[i];
    const MotionEvent &module = instance.events[i];
    check(host.itemType == module.itemType && host.sourceName == module.itemName);
    check(host.putFrame == module.putFrame && host.startFrame == module.startFrame &&
          host.endFrame == module.endFrame && sameBits(host.playRate, module.playRate));
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      check(host.assign[n] == module.assign[n] && sameBits(host.amplitude[n], module.amplitude[n]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto *instance = static_cast<MotionInstance *>(create());
  const std::vector<std::string> lines = splitLines(data, size);
  loadInto(instance, lines);
  checkHostReading(lines, *instance);
  check(instance->eventCount >= 0 && instance->eventCount <= MAX_EVENTS);
  check(instance->selectedEvent == -1);
  for (const MotionEvent &event : instance->events) {
    check(std::memchr(event.itemName, '\0', sizeof event.itemName) != nullptr);
    check(event.itemId == 0 && event.resolved == 0);
  }

  std::vector<std::string> first = saved(instance);
  check(first.size() == 1 + 9 * static_cast<size_t>(instance->eventCount));
  for (const std::string &line : first) check(line.size() < STATE_LINE_LENGTH);
  auto *again = static_cast<MotionInstance *>(create());
  loadInto(again, first);
  check(saved(again) == first);

  destroy(again);
  destroy(instance);
  return 0;
}
