/*
 * Holds temporary bytes in an open file that grows at its end and can be read at a given offset.
 * Appends start at size_, which moves on only once all their bytes are written; a failed append or
 * read becomes an OutputError naming the folder.
 */
#include "hostsim/io/scratch_file.h"

#include <cerrno>
#include <mutex>

#include "hostsim/io/output_error.h"
#include "hostsim/io/unique_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace hostsim {

ScratchFile::ScratchFile(const std::string &folder) : folder_(folder) {
  std::string path;
  fd_ = createUniqueFile(folder, "vestrow-scratch", true, true, path);
  if (fd_ < 0) fail(errno);
#ifndef _WIN32
  // The open descriptor keeps the data; with the name gone, the file vanishes even if the process
  // is killed.
  unlink(path.c_str());
#endif
}

ScratchFile::~ScratchFile() {
#ifdef _WIN32
  _close(fd_);
#else
  close(fd_);
#endif
}

void ScratchFile::append(const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  size_t left = size;
#ifdef _WIN32
  if (_lseeki64(fd_, static_cast<__int64>(size_), SEEK_SET) < 0) fail(errno);
#endif
  while (left > 0) {
    size_t chunk = left > (1u << 30) ? (1u << 30) : left;
#ifdef _WIN32
    int n = _write(fd_, bytes, static_cast<unsigned>(chunk));
#else
    // With size_ 100 and 20 of 50 bytes written, left is 30 and the next write goes to 120.
    ssize_t n = pwrite(fd_, bytes, chunk, static_cast<off_t>(size_ + (size - left)));
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : ENOSPC);
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  size_ += size;
}

void ScratchFile::readAt(uint64_t offset, void *data, size_t size) const {
  char *bytes = static_cast<char *>(data);
#ifdef _WIN32
  // A seek and a read: one thread at a time.
  std::lock_guard<std::mutex> lock(positionLock_);
  if (_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) fail(errno);
#endif
  while (size > 0) {
    size_t chunk = size > (1u << 30) ? (1u << 30) : size;
#ifdef _WIN32
    int n = _read(fd_, bytes, static_cast<unsigned>(chunk));
#else
    ssize_t n = pread(fd_, bytes, chunk, static_cast<off_t>(offset));
#endif
    if (n < 0 && errno == EINTR) continue;
    // Reading nothing means the file ended before the range did: an error, so a caller never gets
    // a short result.
    if (n <= 0) fail(n < 0 ? errno : EIO);
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

void ScratchFile::fail(int error) const {
  throw OutputError("cannot write a scratch file in " + folder_ + ": " + systemErrorText(error));
}

}  // namespace hostsim
