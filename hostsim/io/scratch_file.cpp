/*
 * Keeps bytes on disk behind one descriptor: append extends the end that size_ marks, and readAt
 * fetches a range from before it. Outside Windows each transfer carries its own offset, so
 * concurrent reads share no file position; on Windows both methods seek first. Failures leave as
 * OutputError through fail.
 */
#include "hostsim/io/scratch_file.h"

#include <cerrno>
#include <mutex>

#include "hostsim/io/output_error.h"
#include "hostsim/io/unique_file.h"
#include "hostsim/io/whole_transfer.h"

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
  // The open descriptor keeps the data reachable without a name until it is closed.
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
#ifdef _WIN32
  if (_lseeki64(fd_, static_cast<__int64>(size_), SEEK_SET) < 0) fail(errno);
#endif
  Transfer t = transferWhole(size, [&](size_t at, size_t chunk) {
#ifdef _WIN32
    return _write(fd_, bytes + at, static_cast<unsigned>(chunk));
#else
    return pwrite(fd_, bytes + at, chunk, static_cast<off_t>(size_ + at));
#endif
  });
  if (!t.whole(size)) fail(t.error != 0 ? t.error : ENOSPC);
  // Moves only after a whole transfer: after a failed append the next one starts at the same
  // offset, over any partial bytes.
  size_ += size;
}

void ScratchFile::readAt(uint64_t offset, void *data, size_t size) const {
  char *bytes = static_cast<char *>(data);
#ifdef _WIN32
  // A seek and a read: one thread at a time.
  std::lock_guard<std::mutex> lock(positionLock_);
  if (_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) fail(errno);
#endif
  Transfer t = transferWhole(size, [&](size_t at, size_t chunk) {
#ifdef _WIN32
    return _read(fd_, bytes + at, static_cast<unsigned>(chunk));
#else
    return pread(fd_, bytes + at, chunk, static_cast<off_t>(offset + at));
#endif
  });
  // Stopping short without an error means the file ended early, reported as EIO.
  if (!t.whole(size)) fail(t.error != 0 ? t.error : EIO);
}

void ScratchFile::fail(int error) const {
  throw OutputError("cannot write a scratch file in " + folder_ + ": " + systemErrorText(error));
}

}  // namespace hostsim
