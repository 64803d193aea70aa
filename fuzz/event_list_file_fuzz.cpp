// The event-list file reader over arbitrary file contents. Beyond crashes,
// leaks and undefined behaviour it checks that the count stays within the event
// list and that a file written from what was read reads and writes again to the
// same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/motion_instance.h"
#include "module/handler.h"
#include "persist/event_list_file.h"

namespace {

using vestrow::handler::create;
using vestrow::handler::destroy;

void check(bool holds) {
  if (!holds) std::abort();
}

void readInto(MotionInstance *instance, const void *data, size_t size) {
  if (size == 0) return;  // an empty file reads nothing
  FILE *file = fmemopen(const_cast<void *>(data), size, "r");
  check(file != nullptr);
  readEventList(file, instance);
  std::fclose(file);
}

std::string written(const MotionInstance *instance) {
  char *text = nullptr;
  size_t size = 0;
  FILE *file = open_memstream(&text, &size);
  check(file != nullptr);
  writeEventList(file, instance);
  std::fclose(file);
  std::string result(text, size);
  std::free(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto *instance = static_cast<MotionInstance *>(create());
  readInto(instance, data, size);
  check(instance->eventCount >= 0 && instance->eventCount <= MAX_EVENTS);

  std::string first = written(instance);
  auto *again = static_cast<MotionInstance *>(create());
  readInto(again, first.data(), first.size());
  check(written(again) == first);

  destroy(again);
  destroy(instance);
  return 0;
}
