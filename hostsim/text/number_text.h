// Numbers as text for files written: fast, exact, and the same on every
// platform (the C library's printf differs between them and is slow).
#pragma once

#include <charconv>
#include <cstddef>

namespace hostsim {

// Room for any double in either form, with space to spare.
constexpr size_t kNumberTextSize = 32;

// Seventeen significant digits with trailing zeros dropped, as "%.17g"
// writes them: what the host's scene files carry. Returns the end.
inline char *seventeenDigits(char *out, double value) {
  return std::to_chars(out, out + kNumberTextSize, value, std::chars_format::general, 17).ptr;
}

// The shortest text that reads back as the same double. Returns the end.
inline char *shortestText(char *out, double value) {
  return std::to_chars(out, out + kNumberTextSize, value).ptr;
}

}  // namespace hostsim
