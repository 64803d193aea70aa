// An item's id as the command shows it: eight hex digits, as scene files write it.
#pragma once

#include <string>

#include "host/host.h"

namespace tools {

std::string hexItemId(ItemId id);

}  // namespace tools
