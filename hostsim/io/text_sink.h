// Where written text goes, piece by piece: a file being written, or a string.
// Writers hand over text as they make it, so nothing has to hold a whole
// output at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostsim {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(const char *data, size_t size) = 0;
  void write(std::string_view text) { write(text.data(), text.size()); }
};

// Collects the text in a string.
class StringSink : public TextSink {
 public:
  using TextSink::write;
  void write(const char *data, size_t size) override { text.append(data, size); }
  std::string text;
};

}  // namespace hostsim
