/*
 * Measures the name without its extension, then copies that part and ".evl" into the caller's
 * buffer once the total is known to fit.
 */
#include "panel/event_list_path.h"

#include <string.h>

namespace {

const char kExtension[] = ".evl";

// Length of the name up to the first "." of its last component.
size_t baseLength(const char *fullName) {
  const char *component = fullName;
  for (const char *at = fullName; *at != '\0'; ++at) {
    if (*at == '\\' || *at == '/') component = at + 1;
  }
  const char *dot = strchr(component, '.');
  return dot ? static_cast<size_t>(dot - fullName) : strlen(fullName);
}

}  // namespace

int eventListPath(const char *fullName, char *path, size_t size) {
  size_t base = baseLength(fullName);
  // sizeof kExtension is 5 with its terminator, so a base of 10 needs 15 bytes.
  if (base + sizeof kExtension > size) return 0;
  memcpy(path, fullName, base);
  memcpy(path + base, kExtension, sizeof kExtension);
  return 1;
}
