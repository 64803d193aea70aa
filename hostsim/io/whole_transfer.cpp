/*
 * Binds POSIX read and write to the shared retry loop: each lambda offsets the buffer by the bytes
 * already moved, so a call after a short one continues there.
 */
#include "hostsim/io/whole_transfer.h"

#ifndef _WIN32
#include <unistd.h>

namespace hostsim {

Transfer readWhole(int fd, void *data, size_t size) {
  char *bytes = static_cast<char *>(data);
  return transferWhole(size,
                       [&](size_t at, size_t chunk) { return ::read(fd, bytes + at, chunk); });
}

Transfer writeWhole(int fd, const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  return transferWhole(size,
                       [&](size_t at, size_t chunk) { return ::write(fd, bytes + at, chunk); });
}

}  // namespace hostsim
#endif
