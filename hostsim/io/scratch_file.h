// A file to hold what is too large to keep in memory while it is made, read
// back in any order. It is made under a name of its own and is gone as soon as
// it is made (on Windows, as soon as it is closed), so nothing is left behind
// however the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace hostsim {

class ScratchFile {
 public:
  // Throws OutputError when nothing can be made in `folder`.
  explicit ScratchFile(const std::string &folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile &) = delete;
  ScratchFile &operator=(const ScratchFile &) = delete;

  // Adds `size` bytes at the end; throws OutputError (a full disk).
  void append(const void *data, size_t size);
  // Reads `size` bytes from `offset`, which must lie within what was added;
  // from several threads at once too.
  void readAt(uint64_t offset, void *data, size_t size) const;
  uint64_t size() const { return size_; }

 private:
  [[noreturn]] void fail(int error) const;

  std::string folder_;
  int fd_ = -1;
  mutable std::mutex positionLock_;  // Windows reads seek first
  uint64_t size_ = 0;
};

}  // namespace hostsim
