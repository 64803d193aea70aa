/*
 * Sums the bytes in use from whichever source the platform offers: a walk over the Windows heaps,
 * the address sanitizer's counter or glibc's statistics.
 */
#include "tools/validate/allocated_bytes.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#elif defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
// Clang announces the sanitizer through __has_feature; defining the macro lets one test below
// serve both ways.
#define __SANITIZE_ADDRESS__ 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace tools::validate {

std::optional<uint64_t> allocatedBytes() {
#if defined(_WIN32)
  // Every heap of the process: the C runtime the module shares keeps its own.
  DWORD count = GetProcessHeaps(0, nullptr);
  // Room for heaps created between the two calls; a count above the size means the array was still
  // too small.
  std::vector<HANDLE> heaps(count + 16);
  count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count == 0 || count > heaps.size()) return std::nullopt;
  uint64_t total = 0;
  for (DWORD i = 0; i < count; ++i) {
    PROCESS_HEAP_ENTRY entry = {};
    if (!HeapLock(heaps[i])) continue;
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
#elif defined(__SANITIZE_ADDRESS__)
  return static_cast<uint64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  // Large blocks are mapped outside the arenas, so hblkhd is added to uordblks.
  struct mallinfo2 info = mallinfo2();
  return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
#else
  return std::nullopt;
#endif
}

}  // namespace tools::validate
