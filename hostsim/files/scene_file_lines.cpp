#include "hostsim/files/scene_file_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "hostsim/diagnostics.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace hostsim {

namespace {

bool isRefusedByte(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7f;
}

// Whether any of the eight bytes in `word` is below a space (a tab and a line
// feed too) or is 0x7f.
bool mayHoldRefusedByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
  uint64_t del = word ^ (kOnes * 0x7f);
  uint64_t isDel = (del - kOnes) & ~del & kHighs;
  return (below | isDel) != 0;
}

std::string lineTooLong(size_t maxLine) {
  return "line longer than " + std::to_string(maxLine) + " bytes";
}

// A refused byte at `column` (1-based) of a line; past the longest line, the
// line's length is its first fault.
std::string refusedByte(unsigned char c, size_t column, size_t maxLine) {
  if (column > maxLine + 1) return lineTooLong(maxLine);
  if (c == '\r') return "carriage return without a line feed at column " + std::to_string(column);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("binary byte ") + hex + " at column " + std::to_string(column) +
         ": not a scene file's text";
}

// Why a text is not a scene file's lines, and on which (0-based).
struct LineFault {
  size_t line = 0;
  std::string message;
};

// FNV-1a over the lines' starts: what tells a text split as another from one
// split otherwise, once the starts themselves are given back.
uint64_t hashOfStarts(const std::vector<size_t> &starts) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t start : starts) {
    for (int b = 0; b < 8; ++b) {
      hash ^= (static_cast<uint64_t>(start) >> (8 * b)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

}  // namespace

void SceneLines::assign(std::string text, size_t maxLine, size_t lines) {
  text_ = std::move(text);
  starts_.clear();
  if (lines > 0) starts_.reserve(lines + 1);
  released_.clear();
  compacted_ = false;
  runs_.clear();
  lineCount_ = 0;
  const char *data = text_.data();
  size_t n = text_.size();
  size_t lineStart = 0;
  // A byte below a space or 0x7f at k: a line's end, a tab, or a fault.
  auto atControl = [&](size_t k) -> std::optional<LineFault> {
    unsigned char c = static_cast<unsigned char>(data[k]);
    if (c == '\n') {
      size_t contentEnd = k > lineStart && data[k - 1] == '\r' ? k - 1 : k;
      if (contentEnd - lineStart > maxLine) return LineFault{starts_.size(), lineTooLong(maxLine)};
      starts_.push_back(lineStart);
      lineStart = k + 1;
      return std::nullopt;
    }
    if (!isRefusedByte(c) || (c == '\r' && k + 1 < n && data[k + 1] == '\n')) return std::nullopt;
    return LineFault{starts_.size(), refusedByte(c, k - lineStart + 1, maxLine)};
  };
  // Eight bytes at a time, a byte at a time only in a word that may hold one.
  std::optional<LineFault> fault;
  size_t i = 0;
  for (; i + 8 <= n && !fault; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if (!mayHoldRefusedByte(word)) continue;
    for (size_t k = i; k < i + 8 && !fault; ++k) {
      unsigned char c = static_cast<unsigned char>(data[k]);
      if (c < 0x20 || c == 0x7f) fault = atControl(k);
    }
  }
  for (; i < n && !fault; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c < 0x20 || c == 0x7f) fault = atControl(i);
  }
  if (!fault && lineStart < n) {
    if (n - lineStart > maxLine) {
      fault = LineFault{starts_.size(), lineTooLong(maxLine)};
    } else {
      starts_.push_back(lineStart);
    }
  }
  if (fault) {
    starts_.assign(1, 0);
    throw Fault(std::move(fault->message), "line " + std::to_string(fault->line + 1));
  }
  starts_.push_back(n);
  starts_.shrink_to_fit();
}

std::string_view SceneLines::end(size_t i) const {
  if (!whole()) throw std::logic_error("the line ends of a text partly released");
  size_t content = (*this)[i].size();
  return std::string_view(text_).substr(starts_[i] + content,
                                        starts_[i + 1] - starts_[i] - content);
}

std::string_view SceneLines::span(size_t first, size_t last) const {
  if (!whole()) throw std::logic_error("the lines of a text partly released, taken whole");
  return std::string_view(text_).substr(starts_[first], starts_[last] - starts_[first]);
}

void SceneLines::release(size_t first, size_t last) {
  if (first >= last || last > size()) return;
  if (released_.empty()) released_.assign(size(), false);
  std::fill(released_.begin() + static_cast<std::ptrdiff_t>(first),
            released_.begin() + static_cast<std::ptrdiff_t>(last), true);
  if (compacted_) return;  // the compacted text holds the lines kept alone
#ifdef __linux__
  // The pages wholly within the lines' bytes, which hold nothing else: the
  // text's buffer is the text's alone. Discarded, they read as zeros, and no
  // line reads them again.
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t from = reinterpret_cast<uintptr_t>(text_.data() + starts_[first]);
  uintptr_t to = reinterpret_cast<uintptr_t>(text_.data() + starts_[last]);
  from = (from + page - 1) / page * page;
  to = to / page * page;
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#endif
}

size_t SceneLines::keptIndex(size_t line) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), line,
                              [](size_t l, const KeptRun &r) { return l < r.line; });
  --run;  // a line not released lies in a run
  return run->start + (line - run->line);
}

void SceneLines::compact() {
  if (released_.empty() || compacted_) return;
  const size_t n = size();
  size_t keptBytes = 0, keptStarts = 0, keptRuns = 0;
  for (size_t i = 0; i < n; ++i) {
    if (released_[i]) continue;
    keptBytes += starts_[i + 1] - starts_[i];
    keptStarts += i == 0 || released_[i - 1] ? 2 : 1;
    keptRuns += i == 0 || released_[i - 1] ? 1 : 0;
  }
  std::string text;
  std::vector<size_t> starts;
  std::vector<KeptRun> runs;
  text.reserve(keptBytes);
  starts.reserve(keptStarts);
  runs.reserve(keptRuns);
  for (size_t first = 0; first < n;) {
    if (released_[first]) {
      ++first;
      continue;
    }
    size_t last = first;
    while (last < n && !released_[last]) ++last;
    runs.push_back({first, starts.size(), starts_[first]});
    for (size_t i = first; i <= last; ++i)
      starts.push_back(text.size() + starts_[i] - starts_[first]);
    text.append(text_, starts_[first], starts_[last] - starts_[first]);
    first = last;
  }
  startsHash_ = hashOfStarts(starts_);
  lineCount_ = n;
  textSize_ = starts_[n];
  text_ = std::move(text);
  starts_ = std::move(starts);
  runs_ = std::move(runs);
  compacted_ = true;
}

void SceneLines::retake(std::string text, size_t maxLine) {
  SceneLines again;
  // A text of the same lines is split into an index of their number at once.
  again.assign(std::move(text), maxLine, size());
  const bool same = compacted_
                        ? again.size() == lineCount_ && hashOfStarts(again.starts_) == startsHash_
                        : again.starts_ == starts_;
  if (!same) throw Fault("the file is no longer the one read");
  again.retaken_ = released_.empty() ? std::move(retaken_) : std::move(released_);
  *this = std::move(again);
}

bool SceneLines::placesLine(size_t line) const {
  if (!compacted_) return false;
  return line == 0 || line >= lineCount_ || !released_[line] || !released_[line - 1];
}

uint64_t SceneLines::offsetOf(size_t line) const {
  if (line >= lineCount_) return textSize_;
  // The run that holds the line, or the last before it, which the line
  // (the first of the released run after it) follows.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), line,
                              [](size_t l, const KeptRun &r) { return l < r.line; });
  if (run == runs_.begin()) return 0;
  --run;
  const size_t next = static_cast<size_t>(run - runs_.begin()) + 1;
  const size_t end = next < runs_.size() ? runs_[next].start - 1 : starts_.size() - 1;
  const size_t kept = std::min(run->start + (line - run->line), end);
  return run->offset + (starts_[kept] - starts_[run->start]);
}

void SceneLines::copyRead(size_t first, size_t last, const TextReader &read,
                          const std::function<void(std::string_view)> &take) const {
  if (!placesLine(first) || !placesLine(last)) {
    throw std::logic_error("lines of a compacted text not placed in the text first taken");
  }
  std::string buffer;
  for (size_t line = first; line < last;) {
    size_t next = line;
    const bool released = released_[line];
    while (next < last && released_[next] == released) ++next;
    if (!released) {
      const size_t a = keptIndex(line);
      const size_t b = a + (next - line);  // the run's end or a line after in it
      take(std::string_view(text_).substr(starts_[a], starts_[b] - starts_[a]));
    } else {
      constexpr uint64_t kPiece = 1u << 20;
      for (uint64_t at = offsetOf(line), end = offsetOf(next); at < end; at += kPiece) {
        buffer.resize(static_cast<size_t>(std::min(kPiece, end - at)));
        read(at, buffer.data(), buffer.size());
        take(buffer);
      }
    }
    line = next;
  }
}

bool SceneLines::endsWithLineEnd(const TextReader &read) const {
  if (textSize_ == 0) return false;
  char last = 0;
  read(textSize_ - 1, &last, 1);
  return last == '\n';
}

void SceneLines::releaseAgain() {
  const std::vector<bool> lines = std::move(retaken_);
  retaken_.clear();
  for (size_t first = 0; first < lines.size();) {
    if (!lines[first]) {
      ++first;
      continue;
    }
    size_t last = first;
    while (last < lines.size() && lines[last]) ++last;
    release(first, last);
    first = last;
  }
  compact();
}

void splitWords(std::string_view line, std::vector<std::string_view> &words) {
  words.clear();
  size_t i = 0;
  size_t n = line.size();
  while (i < n) {
    while (i < n && isWordSpace(line[i])) ++i;
    size_t start = i;
    while (i < n && !isWordSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

}  // namespace hostsim
