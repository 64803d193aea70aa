// The bytes this process holds from its heap allocator, for a count of what a
// module allocated and never freed over many calls: the module's allocations
// go to the same heap as the host's.
#pragma once

#include <cstdint>
#include <optional>

namespace tools::validate {

// Null where this build cannot count them.
std::optional<uint64_t> allocatedBytes();

}  // namespace tools::validate
