// Reading a whole input file (a scene, a panel script) with an upper bound, so
// that a device that never ends (/dev/zero) or a file far beyond any real one
// stops at once with a message instead of taking the machine's memory.
#pragma once

#include <cstddef>
#include <string>

namespace hostsim {

// The path that names standard input, as "-" names standard output.
constexpr const char *kStandardInput = "-";
// What a fault calls the input `path` names: the path, or "standard input".
std::string inputName(const std::string &path);

// The whole of `path` ("-": standard input); empty files read as "". Throws a Fault placed at the
// path: "is a directory", "cannot open: No such file or directory", "is larger
// than 1 MB, the most a panel script may be" (`what` names the file kind: "a
// panel script").
std::string readTextFile(const std::string &path, size_t limit, const char *what);

// `bytes` in the largest whole unit: "256 MB", "64 KB", "100 bytes".
std::string byteSize(size_t bytes);

}  // namespace hostsim
