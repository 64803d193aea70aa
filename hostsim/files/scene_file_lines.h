// A scene file's text kept whole, with its lines as views into it: split once,
// with no string of its own per line, and refused where it holds what no scene
// file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

class SceneLines {
 public:
  // Takes `text` and splits it after each "\n" (a "\r\n" ends a line as one).
  // Throws a Fault placed at its line ("line 3"), and keeps no lines, for a
  // control byte other than a tab, a carriage return that does not end a
  // line, or a line longer than `maxLine` bytes without its end; the first
  // fault in the text is the one thrown.
  // With `lines`, the lines it is known to hold, its index is made at its size.
  void assign(std::string text, size_t maxLine, size_t lines = 0);

  size_t size() const { return compacted_ ? lineCount_ : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  // Line i without its end; empty once released.
  std::string_view operator[](size_t i) const {
    if (!released_.empty() && released_[i]) return {};
    size_t at = compacted_ ? keptIndex(i) : i;
    size_t start = starts_[at];
    size_t stop = starts_[at + 1];
    if (stop > start && text_[stop - 1] == '\n') {
      --stop;
      if (stop > start && text_[stop - 1] == '\r') --stop;
    }
    return std::string_view(text_).substr(start, stop - start);
  }
  // Line i's own end: "\n", "\r\n", or "" for a last line without one.
  std::string_view end(size_t i) const;
  // The bytes of lines [first, last), their ends included. Only while every
  // line is kept: throws std::logic_error after a release.
  std::string_view span(size_t first, size_t last) const;

  // Gives the memory of lines [first, last) back to the system, where it
  // can (the whole pages they fill): for a reader that is done with them and
  // has no use for the text as a whole. They read as empty from then on.
  void release(size_t first, size_t last);
  // After release(): the lines kept copied into a text of their own, the
  // text read and the places of the lines released given back whole, pages
  // the released lines only partly filled too. For a reader done with them.
  void compact();
  // Whether every line is as read: none released.
  bool whole() const { return released_.empty(); }
  // Takes `text` again, the same bytes as the text first taken, and keeps
  // every line once more. Throws a Fault, the lines left as they were, for a
  // text that does not split into the same lines.
  void retake(std::string text, size_t maxLine);
  // Releases again the lines released before the text was last retaken, and
  // compacts: for a text taken again only to be written out once.
  void releaseAgain();

  // Reads `size` bytes of the text first taken from `offset`: where a
  // compacted text's released lines are read again from.
  using TextReader = std::function<void(uint64_t offset, char *data, size_t size)>;
  // Once compacted: whether the bytes of the text first taken from line
  // `line` on can be found (those of a kept line, of the first of a run
  // released, and the text's end can).
  bool placesLine(size_t line) const;
  // The bytes of lines [first, last) as first taken, their ends included,
  // handed to `take` in pieces: the kept ones from the text kept, the
  // released ones through `read`. Both ends must be placed (placesLine).
  void copyRead(size_t first, size_t last, const TextReader &read,
                const std::function<void(std::string_view)> &take) const;
  // Whether the text first taken ends with a line end.
  bool endsWithLineEnd(const TextReader &read) const;

 private:
  // A run of lines kept once compacted: its first line, and where the starts
  // of its lines begin in starts_, followed by the run's end.
  struct KeptRun {
    size_t line;
    size_t start;
    uint64_t offset;  // where its first line stood in the text first taken
  };
  size_t keptIndex(size_t line) const;
  // Once compacted: where line `line` (placed) stood in the text first taken.
  uint64_t offsetOf(size_t line) const;

  std::string text_;
  std::vector<size_t> starts_{0};  // each line's first byte, then the text's size;
                                   // once compacted, the kept runs' lines and ends
  std::vector<bool> released_;     // by line; empty while none is
  std::vector<bool> retaken_;      // the lines released before the last retake
  bool compacted_ = false;
  std::vector<KeptRun> runs_;  // once compacted
  size_t lineCount_ = 0;       // once compacted
  uint64_t textSize_ = 0;      // once compacted: of the text first taken
  uint64_t startsHash_ = 0;    // once compacted: of the starts as read, for retake()
};

// Whether `c` parts the words of a line.
inline bool isWordSpace(char c) {
  return c == ' ' || c == '\t';
}

// The words of `line`, split on runs of spaces and tabs, into `words` (cleared
// first, so that one vector serves line after line without allocating).
void splitWords(std::string_view line, std::vector<std::string_view> &words);

}  // namespace hostsim
