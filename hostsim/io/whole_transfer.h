// Reads and writes that finish. The system's read, write, pread, pwrite and
// getrandom may each move only part of what they are asked for, or be cut
// short by a signal; these repeat them until everything is moved, an end comes
// (a call that moves nothing: the end of a file, a full disk, a reader gone)
// or one fails.
#pragma once

#include <cerrno>
#include <cstddef>

namespace hostsim {

struct Transfer {
  size_t done = 0;  // bytes moved
  int error = 0;    // errno of the call that failed; 0 when none failed
  bool whole(size_t size) const { return done == size; }
};

// The most one call is asked for: Windows' _read and _write take an unsigned int.
inline constexpr size_t kMostInOneCall = size_t{1} << 30;

// Moves `size` bytes by calls of `step(at, chunk)`, which moves up to `chunk`
// bytes from `at` bytes into the transfer and answers as read(2) does: the
// bytes it moved, 0 at an end, or -1 with errno set.
template <typename Step>
Transfer transferWhole(size_t size, Step step) {
  Transfer t;
  while (t.done < size) {
    size_t left = size - t.done;
    auto n = step(t.done, left < kMostInOneCall ? left : kMostInOneCall);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) t.error = errno;
    if (n <= 0) break;
    t.done += static_cast<size_t>(n);
  }
  return t;
}

#ifndef _WIN32
// The whole of `size` bytes read from, or written to, a file descriptor.
Transfer readWhole(int fd, void *data, size_t size);
Transfer writeWhole(int fd, const void *data, size_t size);
#endif

}  // namespace hostsim
