// What the studio knows of the scene file it saves to, so that Save never
// drops another program's change: the file as it was when it was read or last
// saved (device, inode, size, modification time and a hash of its bytes), and
// a watch that tells every page at once when the file on disk is no longer
// that. A file only touched, its bytes the same, has not changed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/studio/studio_board.h"

namespace tools {

struct FileStamp {
  bool exists = false;
  bool regular = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified = 0;  // nanoseconds
  uint64_t hash = 0;     // of the bytes, for a regular file

  // The same file with the same bytes (found by hashing when its stat differs).
  bool sameBytes(const FileStamp &other) const {
    return exists == other.exists && regular == other.regular && size == other.size &&
           hash == other.hash;
  }
  bool sameStat(const FileStamp &other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified == other.modified;
  }
  bool sameFile(const FileStamp &other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};

// What `path` is now; its bytes hashed only when `hashBytes` (and it is a regular file).
FileStamp stampOf(const std::string &path, bool hashBytes = true);

// Watches one file from a thread of its own and tells the board whether it
// still holds what the studio last read or wrote.
class DiskWatch {
 public:
  explicit DiskWatch(StudioBoard &board);
  ~DiskWatch();
  DiskWatch(const DiskWatch &) = delete;
  DiskWatch &operator=(const DiskWatch &) = delete;

  // From now on `path` should be `known`.
  void watch(const std::string &path, const FileStamp &known);
  // Looks away while the studio itself writes the file.
  void pause();

 private:
  void run();
  void look();

  StudioBoard &board_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string path_;
  FileStamp known_;
  FileStamp lastSeen_;  // the stat last looked at, so that a changed file is hashed once
  bool changed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tools
