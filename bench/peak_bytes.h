// Counting the bytes a benchmark's work allocates: this program's operator new
// and delete, replaced. Included by one source file of a benchmark program.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void *allocate(size_t size) {
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    long long now = liveBytes += static_cast<long long>(malloc_usable_size(block));
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
  }
  return block;
}

void release(void *block) {
  if (block == nullptr) return;
  if (counting.load(std::memory_order_relaxed)) {
    liveBytes -= static_cast<long long>(malloc_usable_size(block));
  }
  std::free(block);
}

// The highest count of bytes allocated and not yet freed while `work` runs,
// over what was allocated before it.
template <typename Work>
long long peakBytesOf(Work work) {
  liveBytes = 0;
  peakBytes = 0;
  counting = true;
  work();
  counting = false;
  return peakBytes;
}

}  // namespace

void *operator new(size_t size) {
  return allocate(size);
}
void *operator new[](size_t size) {
  return allocate(size);
}
void operator delete(void *block) noexcept {
  release(block);
}
void operator delete[](void *block) noexcept {
  release(block);
}
void operator delete(void *block, size_t) noexcept {
  release(block);
}
void operator delete[](void *block, size_t) noexcept {
  release(block);
}
