/*
 * Loads a whole input into a string, refusing one above the caller's limit. readTextFile turns
 * away directories and files known to be too large before opening them, then readAll counts the
 * bytes as they arrive, which also bounds standard input. Each failure is a Fault placed at the
 * name inputName gives.
 */
#include "hostsim/io/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "hostsim/diagnostics.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace hostsim {

namespace {

// Everything read from `file`, up to `limit` bytes; `reserve` is its size when known.
std::string readAll(FILE *file, size_t limit, size_t reserve,
                    const std::function<Fault(const std::string &)> &fail,
                    const std::string &tooLarge) {
  std::string content;
  content.reserve(reserve);
  char buffer[64 * 1024];
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, file);
    // Checked before appending, so content never exceeds the limit: with a limit of 100000, a
    // second full buffer would make 131072 and throws.
    if (content.size() + n > limit) throw fail(tooLarge);
    content.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file)) {
    throw fail(std::string("cannot read: ") + (errno ? std::strerror(errno) : "read error"));
  }
  return content;
}

}  // namespace

std::string inputName(const std::string &path) {
  return path == kStandardInput ? "standard input" : path;
}

std::string byteSize(size_t bytes) {
  // A unit is used only when it divides evenly: 1048576 gives "1 MB", but 1536 gives "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string readTextFile(const std::string &path, size_t limit, const char *what) {
  std::function<Fault(const std::string &)> fail = [&](const std::string &why) {
    return Fault(why, inputName(path));
  };
  const std::string tooLarge =
      "is larger than " + byteSize(limit) + ", the most " + what + " may be";
  if (path == kStandardInput) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);  // line ends stay as written
#endif
    errno = 0;
    return readAll(stdin, limit, 0, fail, tooLarge);
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw fail("is a directory, not " + std::string(what));
  auto size = std::filesystem::file_size(path, ec);  // for a regular file: known up front
  // When the size cannot be told, ec is set and size is meaningless; the count in readAll then
  // enforces the limit.
  if (!ec && size > limit) throw fail(tooLarge);
  // Cleared so that a message cannot quote an error left by an earlier call.
  errno = 0;
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file)
    throw fail(std::string("cannot open: ") + (errno ? std::strerror(errno) : "unknown error"));
  // One buffer of the file's size: a scene file keeps it as its text.
  return readAll(file.get(), limit, ec ? 0 : static_cast<size_t>(size), fail, tooLarge);
}

}  // namespace hostsim
