// LoadState and SaveState over the lines of one instance block: what a
// handler's load reads and what its save writes.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hostsim {

class BlockReader {
 public:
  explicit BlockReader(std::vector<std::string> lines);
  const LoadState *state() const { return &state_; }
  size_t linesRead() const { return next_; }
  // Reads asked for past the last line (each answered with an empty text).
  size_t readsPastEnd() const { return pastEnd_; }
  // The length argument of every read, in order.
  const std::vector<int32_t> &lengths() const { return lengths_; }

 private:
  static int32_t HOST_CALL readLine(void *hostData, char *buffer, int32_t length);

  std::vector<std::string> lines_;
  size_t next_ = 0;
  size_t pastEnd_ = 0;
  std::vector<int32_t> lengths_;
  LoadState state_{};
};

class BlockWriter {
 public:
  BlockWriter();
  const SaveState *state() const { return &state_; }
  const std::vector<std::string> &lines() const { return lines_; }
  // The length argument of every write, in order.
  const std::vector<int32_t> &lengths() const { return lengths_; }

 private:
  static int32_t HOST_CALL writeLine(void *hostData, const char *line, int32_t length);

  std::vector<std::string> lines_;
  std::vector<int32_t> lengths_;
  SaveState state_{};
};

}  // namespace hostsim
