#include "hostsim/io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "hostsim/io/pending_files.h"
#include "hostsim/io/unique_file.h"
#include "hostsim/io/whole_transfer.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostsim {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
// Bytes written before the disk is asked to start on them.
constexpr uint64_t kWritebackStretch = 8u << 20;

std::string errorText(int error) {
  return systemErrorText(error);
}

std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifdef _WIN32

std::string windowsError(DWORD error) {
  char text[256] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) text[--n] = 0;
  return n > 0 ? std::string(text) : "error " + std::to_string(error);
}

std::string resolveLinks(const std::string &path, std::string &) {
  return path;
}

// Devices (NUL, CON, COM1) are not files to the C library's stat: open what is
// there and ask the system what it is. A descriptor for a device, else -1.
int openDevice(const std::string &path) {
  int fd = _open(path.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return -1;
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) return fd;
  _close(fd);
  return -1;
}

int openInPlace(const std::string &path) {
  return _open(path.c_str(), _O_WRONLY | _O_BINARY);
}

bool isReadOnly(const std::string &path, unsigned mode) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  bool marked = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  return marked || (mode & _S_IWRITE) == 0;
}

// The attributes a person sets on a file carry over to the one that replaces it.
void keepAttributes(const std::string &from, const std::string &to) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD attributes = GetFileAttributesA(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kKept) == 0) return;
  SetFileAttributesA(to.c_str(), attributes & kKept);
}

int writeSome(int fd, const char *data, size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}

bool syncFile(int fd) {
  return _commit(fd) == 0;
}
void startWriteback(int, uint64_t, uint64_t) {}
int closeFile(int fd) {
  return _close(fd);
}
void removeFile(const std::string &path) {
  _unlink(path.c_str());
}

bool renameOver(const std::string &from, const std::string &to, std::string &why) {
  // A file another process holds open, or is replacing at this moment, refuses
  // for a while: such refusals pass within a second.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DWORD error = GetLastError();
    bool passing = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!passing || attempt == 100) {
      why = windowsError(error);
      return false;
    }
    Sleep(10);
  }
}

#else

// Where `path` ends once every symbolic link on its last part is followed;
// empty with `why` on a loop or an unreadable link.
std::string resolveLinks(const std::string &path, std::string &why) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n < 0) {
      why = errorText(errno);
      return {};
    }
    target.resize(static_cast<size_t>(n));
    current = !target.empty() && target[0] == '/' ? target : folderOf(current) + "/" + target;
  }
  why = errorText(ELOOP);
  return {};
}

int openInPlace(const std::string &path) {
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// A file its owner may not write, or this user may not: the owner's bit
// decides for a privileged user, who may write anything.
bool isReadOnly(const std::string &path, unsigned mode) {
  if ((mode & S_IWUSR) == 0) return true;
  return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

ssize_t writeSome(int fd, const char *data, size_t size) {
  return ::write(fd, data, size);
}

bool syncFile(int fd) {
  return fsync(fd) == 0;
}
// Starts writing [from, to) to the disk without waiting for it: a file
// written in place of another is synced before it is renamed, and this way
// that sync finds most of it written already, the disk having worked while the
// rest was made. Not every file system takes it; the sync still does it all.
void startWriteback(int fd, uint64_t from, uint64_t to) {
#ifdef __linux__
  sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from),
                  SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)from, (void)to;
#endif
}
int closeFile(int fd) {
  return ::close(fd);
}
void removeFile(const std::string &path) {
  unlink(path.c_str());
}

bool renameOver(const std::string &from, const std::string &to, std::string &why) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    why = errorText(errno);
    return false;
  }
  // The rename itself lasts once the folder is synced.
  int folder = ::open(folderOf(to).c_str(), O_RDONLY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
  return true;
}

mode_t newFileMode() {
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

#endif

}  // namespace

OutputFile::OutputFile(const std::string &path) : path_(path) {
  buffer_.reserve(kBufferSize);
  open();
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

void OutputFile::open() {
  if (path_.empty()) throw OutputError("cannot write an output without a name");
  if (path_ == "-") {
    kind_ = Kind::StandardOutput;
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(1, _O_BINARY);
#endif
    fd_ = 1;
    return;
  }
  std::string why;
  target_ = resolveLinks(path_, why);
  if (target_.empty()) fail(why);
#ifdef _WIN32
  struct _stat64 info;
  bool exists = _stat64(target_.c_str(), &info) == 0;
  int statError = errno;
  if (!exists && (fd_ = openDevice(target_)) >= 0) {
    kind_ = Kind::InPlace;
    return;
  }
  if (!exists && statError != ENOENT) fail(errorText(statError));
  if (exists && (info.st_mode & _S_IFMT) == _S_IFDIR) fail("is a directory");
  if (exists && (info.st_mode & _S_IFMT) != _S_IFREG) {
#else
  struct stat info;
  bool exists = stat(target_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) fail(errorText(errno));
  if (exists && S_ISDIR(info.st_mode)) fail("is a directory");
  if (exists && !S_ISREG(info.st_mode)) {
#endif
    kind_ = Kind::InPlace;
    fd_ = openInPlace(target_);
    if (fd_ < 0) fail(errorText(errno));
    return;
  }
  kind_ = Kind::Replace;
  if (exists && isReadOnly(target_, static_cast<unsigned>(info.st_mode))) {
    // Replacing needs only the folder, but a file made read-only is not to be replaced.
    throw OutputError(path_ + " is read-only: make it writable or name another file");
  }
  if (exists) {
    keepMode_ = true;
    keptMode_ = static_cast<unsigned>(info.st_mode) & 07777u;
    keptOwner_ = static_cast<unsigned>(info.st_uid);
    keptGroup_ = static_cast<unsigned>(info.st_gid);
  }
  createTemporary();
}

void OutputFile::createTemporary() {
  fd_ = createUniqueFile(folderOf(target_), nameOf(target_), false, false, temp_);
  if (fd_ < 0) fail(errorText(errno));
  pendingSlot_ = rememberPendingFile(temp_.c_str(), fd_);
}

std::string OutputFile::folder() const {
  return kind_ == Kind::Replace ? folderOf(target_) : std::string();
}

void OutputFile::write(const char *data, size_t size) {
  if (fd_ < 0) fail("the output is closed");
  if (buffer_.size() + size > kBufferSize) {
    flush();
    if (size >= kBufferSize) {
      writeOut(data, size);
      return;
    }
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

void OutputFile::flush() {
  writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::writeOut(const char *data, size_t size) {
  Transfer t = transferWhole(
      size, [&](size_t at, size_t chunk) { return writeSome(fd_, data + at, chunk); });
  written_ += t.done;
  if (!t.whole(size)) fail(errorText(t.error != 0 ? t.error : ENOSPC));
  if (kind_ == Kind::Replace && written_ - writebackFrom_ >= kWritebackStretch) {
    startWriteback(fd_, writebackFrom_, written_);
    writebackFrom_ = written_;
  }
}

void OutputFile::commit() {
  if (committed_) return;
  if (fd_ < 0) fail("the output is closed");
  flush();
  if (kind_ == Kind::StandardOutput) {
    committed_ = true;
    return;
  }
  if (kind_ == Kind::Replace) {
#ifndef _WIN32
    if (keepMode_) {
      // The owner first: changing it clears set-id bits the mode then restores.
      // Only a privileged writer can give the file back to another owner; for
      // anyone else it becomes theirs, as any file they write does.
      int ownerKept = fchown(fd_, keptOwner_, keptGroup_);
      (void)ownerKept;
      if (fchmod(fd_, keptMode_) != 0) fail(errorText(errno));
    } else if (fchmod(fd_, newFileMode()) != 0) {
      fail(errorText(errno));
    }
#endif
    if (!syncFile(fd_)) fail(errorText(errno));
  }
  int fd = fd_;
  fd_ = -1;
  if (closeFile(fd) != 0) fail(errorText(errno));
  if (kind_ == Kind::Replace) {
#ifdef _WIN32
    if (keepMode_) keepAttributes(target_, temp_);
#endif
    std::string why;
    if (!renameOver(temp_, target_, why)) fail(why);
    forgetPendingFile(pendingSlot_);
    pendingSlot_ = -1;
  }
  committed_ = true;
}

void OutputFile::discard() {
  if (kind_ == Kind::StandardOutput) {
    fd_ = -1;
    return;
  }
  if (fd_ >= 0) closeFile(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    removeFile(temp_);
    forgetPendingFile(pendingSlot_);
    pendingSlot_ = -1;
    temp_.clear();
  }
}

void OutputFile::fail(const std::string &why) {
  awaitInterrupt();
  discard();
  committed_ = true;  // nothing is left to remove
  throw OutputError("cannot write " + path_ + ": " + why);
}

void writeOutputFile(const std::string &path, std::string_view content) {
  OutputFile output(path);
  output.write(content);
  output.commit();
}

namespace {

// What an output names, for telling whether two name one file.
struct OutputIdentity {
  bool standardOutput = false;
  bool exists = false;
  std::filesystem::path file;  // absolute, links resolved as far as they lead
#ifndef _WIN32
  dev_t device = 0;
  ino_t inode = 0;
#endif
};

OutputIdentity identify(const std::string &path) {
  OutputIdentity id;
  if (path == "-") {
    id.standardOutput = true;
#ifndef _WIN32
    struct stat info;
    if (fstat(1, &info) == 0) {
      id.exists = true;
      id.device = info.st_dev;
      id.inode = info.st_ino;
    }
#endif
    return id;
  }
  std::string why;
  std::string resolved = resolveLinks(path, why);
  std::error_code error;
  id.file = std::filesystem::weakly_canonical(
      std::filesystem::absolute(resolved.empty() ? path : resolved, error), error);
#ifdef _WIN32
  id.exists = std::filesystem::exists(id.file, error);
#else
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  }
#endif
  return id;
}

bool sameFile(const OutputIdentity &a, const OutputIdentity &b) {
  if (a.standardOutput && b.standardOutput) return true;
#ifdef _WIN32
  if (a.standardOutput || b.standardOutput) return false;
  std::error_code error;
  if (a.exists && b.exists) return std::filesystem::equivalent(a.file, b.file, error);
  std::string x = a.file.generic_string(), y = b.file.generic_string();
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, x.c_str(), -1, y.c_str(), -1) ==
         CSTR_EQUAL;
#else
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return !a.standardOutput && !b.standardOutput && a.file == b.file;
#endif
}

}  // namespace

bool isReadOnlyFile(const std::string &path) {
  std::string why;
  std::string target = resolveLinks(path, why);
  if (target.empty()) return false;
#ifdef _WIN32
  struct _stat64 info;
  if (_stat64(target.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
  struct stat info;
  if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
#endif
  return isReadOnly(target, static_cast<unsigned>(info.st_mode));
}

bool namesSameFile(const std::string &a, const std::string &b) {
  if (a.empty() || b.empty()) return false;
  return sameFile(identify(a), identify(b));
}

void refuseSharedOutputs(const std::vector<std::pair<std::string, std::string>> &outputs) {
  std::vector<OutputIdentity> ids;
  for (const auto &output : outputs) ids.push_back(identify(output.second));
  for (size_t a = 0; a < outputs.size(); ++a) {
    if (outputs[a].second.empty()) continue;
    for (size_t b = a + 1; b < outputs.size(); ++b) {
      if (outputs[b].second.empty() || !sameFile(ids[a], ids[b])) continue;
      std::string first = outputs[a].first + " " + outputs[a].second;
      std::string second = outputs[b].first + " " + outputs[b].second;
      throw OutputError(first + " and " + second + " name the same file");
    }
  }
}

}  // namespace hostsim
