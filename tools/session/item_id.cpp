/*
 * Writes an item id as zero-padded upper-case hex: 26 becomes 0000001A.
 */
#include "tools/session/item_id.h"

#include <cstdio>

namespace tools {

std::string hexItemId(ItemId id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
  return text;
}

}  // namespace tools
