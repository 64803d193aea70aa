// A scene file's text kept whole, with its lines as views into it: split once,
// with no string of its own per line, and refused where it holds what no scene
// file does.
#pragma once

#include <cstddef>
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
  void assign(std::string text, size_t maxLine);

  size_t size() const { return starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  // Line i without its end.
  std::string_view operator[](size_t i) const {
    size_t start = starts_[i];
    size_t stop = starts_[i + 1];
    if (stop > start && text_[stop - 1] == '\n') {
      --stop;
      if (stop > start && text_[stop - 1] == '\r') --stop;
    }
    return std::string_view(text_).substr(start, stop - start);
  }
  // Line i's own end: "\n", "\r\n", or "" for a last line without one.
  std::string_view end(size_t i) const;
  // The bytes of lines [first, last), their ends included.
  std::string_view span(size_t first, size_t last) const;

 private:
  std::string text_;
  std::vector<size_t> starts_{0};  // each line's first byte, then the text's size
};

// Whether `c` parts the words of a line.
inline bool isWordSpace(char c) {
  return c == ' ' || c == '\t';
}

// The words of `line`, split on runs of spaces and tabs, into `words` (cleared
// first, so that one vector serves line after line without allocating).
void splitWords(std::string_view line, std::vector<std::string_view> &words);

}  // namespace hostsim
