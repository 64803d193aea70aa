// What tells one version of a regular file from another without reading it:
// its size and the time it was last written, as the file system keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hostsim {

struct FileVersion {
  uint64_t size = 0;
  int64_t written = 0;  // in the file system clock's own ticks
  bool operator==(const FileVersion &other) const {
    return size == other.size && written == other.written;
  }
  bool operator!=(const FileVersion &other) const { return !(*this == other); }
};

// The version of the regular file at `path`; none for anything else (a
// device, a pipe, a folder) or a file that cannot be looked at.
std::optional<FileVersion> regularFileVersion(const std::string &path);

}  // namespace hostsim
