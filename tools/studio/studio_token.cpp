/*
 * Makes the studio's secret token and compares a given one with it. randomToken draws its bytes
 * from getrandom, or from /dev/urandom when that fails, and writes them as hex.
 */
#include "tools/studio/studio_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tools/commands.h"

namespace tools {

namespace {

bool fromGetrandom(unsigned char *out, size_t size) {
  size_t got = 0;
  while (got < size) {
    // May give fewer bytes than asked, so the loop goes on from got; an interrupted call is
    // repeated.
    ssize_t n = getrandom(out + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool fromUrandom(unsigned char *out, size_t size) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // Leaves the loop instead of returning, so that fd is closed; the short count then reports the
    // failure.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == size;
}

}  // namespace

std::string randomToken(size_t bytes) {
  // A floor: randomToken(8) still gives 16 bytes, which are 32 hex digits.
  if (bytes < 16) bytes = 16;
  std::vector<unsigned char> raw(bytes);
  if (!fromGetrandom(raw.data(), raw.size()) && !fromUrandom(raw.data(), raw.size())) {
    throw CommandError("the system gave no random bytes for the studio's token");
  }
  static const char hex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : raw) {
    token += hex[b >> 4];
    token += hex[b & 0xf];
  }
  return token;
}

bool sameSecret(std::string_view given, std::string_view secret) {
  // Every byte of the secret is looked at, whatever the given text holds.
  unsigned char differ = given.size() == secret.size() ? 0 : 1;
  for (size_t i = 0; i < secret.size(); ++i) {
    unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    // Differences gather and are never cleared: 0x61 against 0x63 sets 0x02. Returning early would
    // let the time taken show how much matched.
    differ |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(secret[i]));
  }
  return differ == 0;
}

}  // namespace tools
