/*
 * Stamps files and watches the one the studio saves to. A thread wakes at short intervals,
 * compares the file's stat with the last one seen, and reads the bytes only when the stat moved.
 * The board hears of it only when the answer to "changed?" flips. watch() starts or resumes the
 * looking and pause() suspends it.
 */
#include "tools/studio/studio_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "hostsim/text/host_text.h"

namespace tools {

namespace {

// How often the file is looked at.
constexpr std::chrono::milliseconds kLookEvery{250};

// FNV-1a over the file's bytes: enough to tell a changed file from the same one.
bool hashFile(const std::string &path, uint64_t &hash) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  hash = 1469598103934665603ull;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 1099511628211ull;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace

FileStamp stampOf(const std::string &path, bool hashBytes) {
  FileStamp stamp;
  struct stat info;
  // A path that stat cannot reach gives the default stamp, so a removed file differs from a known
  // one by `exists`.
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.regular = S_ISREG(info.st_mode);
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  if (hashBytes && stamp.regular) hashFile(path, stamp.hash);
  return stamp;
}

// thread_ is declared last, so the mutex, the condition and the flags exist before run() uses
// them.
DiskWatch::DiskWatch(StudioBoard &board) : board_(board), thread_([this] { run(); }) {}

DiskWatch::~DiskWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DiskWatch::watch(const std::string &path, const FileStamp &known) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    known_ = known;
    lastSeen_ = known;
    changed_ = false;
  }
  board_.publishDisk({{"changed", false}, {"path", hostsim::hostTextToUtf8(path)}});
}

void DiskWatch::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  // look() does nothing while the path is empty. Taking the mutex also waits out a look in
  // progress, as run() holds it except while it sleeps.
  path_.clear();
}

void DiskWatch::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kLookEvery, [this] { return stopping_; });
    if (stopping_) return;
    look();
  }
}

void DiskWatch::look() {
  if (path_.empty()) return;
  FileStamp now = stampOf(path_, false);
  if (now.sameStat(lastSeen_)) return;
  if (now.regular) hashFile(path_, now.hash);
  lastSeen_ = now;
  // A touch moves only the time: the file is hashed once, its bytes match known_, and no page is
  // told. Putting the old bytes back turns a reported change off again.
  bool changed = !now.sameBytes(known_);
  if (changed == changed_) return;
  changed_ = changed;
  board_.publishDisk({{"changed", changed}, {"path", hostsim::hostTextToUtf8(path_)}});
}

}  // namespace tools
