#include "hostsim/io/unique_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "hostsim/io/writer_process.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace hostsim {

namespace {

// How many names are tried before giving up on a folder full of look-alikes.
constexpr int kNameAttempts = 100;

std::string randomTag() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> lock(mutex);
  std::string tag;
  for (int i = 0; i < 12; ++i) tag += kLetters[generator() % (sizeof kLetters - 1)];
  return tag;
}

int createExclusive(const std::string &path, bool readable, bool temporary) {
#ifdef _WIN32
  int flags = (readable ? _O_RDWR : _O_WRONLY) | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
  if (temporary) flags |= _O_TEMPORARY;
  return _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
#else
  (void)temporary;
  // Created new or not at all: a link or a file planted at the name fails it.
  int flags = (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  return open(path.c_str(), flags, 0600);
#endif
}

// The part of a name made for `stem` that stands for its writer: TAG in
// ".STEM.TAG.RANDOM.tmp", or empty when `name` is not one.
std::string writerPart(const std::string &name, const std::string &prefix) {
  const std::string ending = ".tmp";
  if (name.size() <= prefix.size() + ending.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
    return {};
  }
  std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
  size_t dot = middle.find('.');
  if (dot == std::string::npos || middle.find('.', dot + 1) != std::string::npos) return {};
  return middle.substr(0, dot);
}

// Removes what writers of `stem` that have ended left in `folder`. Only a
// regular file whose name says which process made it, and whose process is
// gone, is removed: never one of a writer still at work, nor anything else.
void removeIfAbandoned(const std::string &folder, const std::string &name,
                       const std::string &prefix) {
  std::string writer = writerPart(name, prefix);
  if (writer.empty() || writer == writerTag() || !writerIsGone(writer)) return;
  std::string path = folder + "/" + name;
#ifdef _WIN32
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return;
  }
  _unlink(path.c_str());
#else
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  unlink(path.c_str());
#endif
}

// The names are read straight from the folder: every write looks, and a
// folder may hold many thousands of files.
void removeAbandoned(const std::string &folder, const std::string &prefix) {
#ifdef _WIN32
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "/" + prefix + "*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    removeIfAbandoned(folder, found.cFileName, prefix);
  } while (FindNextFileA(search, &found));
  FindClose(search);
#else
  DIR *listing = opendir(folder.c_str());
  if (!listing) return;
  while (const dirent *entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    removeIfAbandoned(folder, entry->d_name, prefix);
  }
  closedir(listing);
#endif
}

}  // namespace

int createUniqueFile(const std::string &folder, const std::string &stem, bool readable,
                     bool temporary, std::string &path) {
  // A long stem leaves room for the tag within the system's limit on a name.
  std::string prefix = "." + stem.substr(0, 180) + ".";
  removeAbandoned(folder, prefix);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = folder + "/" + prefix + writerTag() + "." + randomTag() + ".tmp";
    int fd = createExclusive(candidate, readable, temporary);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::string systemErrorText(int error) {
  return std::strerror(error);
}

}  // namespace hostsim
