#include "hostsim/scene_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hostsim {

namespace {

bool isRefusedByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

// Whether any of the eight bytes in `word` is below 0x20 (a tab too) or is 0x7f.
bool mayHoldRefusedByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
  uint64_t del = word ^ (kOnes * 0x7f);
  uint64_t isDel = (del - kOnes) & ~del & kHighs;
  return (below | isDel) != 0;
}

// The first refused byte in [p, p + n), or n: eight bytes at a time, a byte at
// a time only where a word may hold one (tabs do).
size_t firstRefusedByte(const char *p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (!mayHoldRefusedByte(word)) continue;
    for (size_t k = i; k < i + 8; ++k) {
      if (isRefusedByte(static_cast<unsigned char>(p[k]))) return k;
    }
  }
  for (; i < n; ++i) {
    if (isRefusedByte(static_cast<unsigned char>(p[i]))) return i;
  }
  return n;
}

// The fault in a line's content of `length` bytes, if any, checked in byte
// order: a refused byte within the first maxLine + 1 bytes, then the length.
std::optional<LineFault> checkLine(const char *content, size_t length, size_t line,
                                   size_t maxLine) {
  size_t checked = std::min(length, maxLine + 1);
  size_t at = firstRefusedByte(content, checked);
  if (at < checked) {
    unsigned char c = static_cast<unsigned char>(content[at]);
    std::string column = std::to_string(at + 1);
    if (c == '\r') return LineFault{line, "carriage return without a line feed at column " + column};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", c);
    return LineFault{line, std::string("binary byte ") + hex + " at column " + column +
                               ": not a scene file's text"};
  }
  if (length > maxLine) {
    return LineFault{line, "line longer than " + std::to_string(maxLine) + " bytes"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LineFault> SceneLines::assign(std::string text, size_t maxLine) {
  text_ = std::move(text);
  starts_.clear();
  starts_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 2);
  const char *data = text_.data();
  size_t n = text_.size();
  size_t start = 0;
  while (start < n) {
    const void *feed = std::memchr(data + start, '\n', n - start);
    size_t stop = feed != nullptr ? static_cast<size_t>(static_cast<const char *>(feed) - data) : n;
    size_t contentEnd = feed != nullptr && stop > start && data[stop - 1] == '\r' ? stop - 1 : stop;
    if (auto fault = checkLine(data + start, contentEnd - start, starts_.size(), maxLine)) {
      starts_.assign(1, 0);
      return fault;
    }
    starts_.push_back(start);
    start = feed != nullptr ? stop + 1 : n;
  }
  starts_.push_back(n);
  return std::nullopt;
}

std::string_view SceneLines::operator[](size_t i) const {
  size_t start = starts_[i];
  size_t stop = starts_[i + 1];
  if (stop > start && text_[stop - 1] == '\n') {
    --stop;
    if (stop > start && text_[stop - 1] == '\r') --stop;
  }
  return std::string_view(text_).substr(start, stop - start);
}

std::string_view SceneLines::end(size_t i) const {
  size_t content = (*this)[i].size();
  return std::string_view(text_).substr(starts_[i] + content, starts_[i + 1] - starts_[i] - content);
}

std::string_view SceneLines::span(size_t first, size_t last) const {
  return std::string_view(text_).substr(starts_[first], starts_[last] - starts_[first]);
}

void splitWords(std::string_view line, std::vector<std::string_view> &words) {
  words.clear();
  size_t i = 0;
  size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

}  // namespace hostsim
