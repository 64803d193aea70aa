#include "hostsim/io/unique_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#ifdef _WIN32
#include <io.h>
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

}  // namespace

int createUniqueFile(const std::string &folder, const std::string &stem, bool readable,
                     bool temporary, std::string &path) {
  // A long stem leaves room for the tag within the system's limit on a name.
  std::string name = stem.substr(0, 200);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = folder + "/." + name + "." + randomTag() + ".tmp";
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
