#include "hostsim/link/state_lines.h"

#include <cstring>

namespace hostsim {

BlockReader::BlockReader(std::vector<std::string> lines) : lines_(std::move(lines)) {
  state_.hostData = this;
  state_.read = readLine;
}

int32_t HOST_CALL BlockReader::readLine(void *hostData, char *buffer, int32_t length) {
  BlockReader &self = *static_cast<BlockReader *>(hostData);
  self.lengths_.push_back(length);
  if (length <= 0) return -1;
  if (self.next_ >= self.lines_.size()) {
    ++self.pastEnd_;
    buffer[0] = '\0';
    return -1;
  }
  const std::string &line = self.lines_[self.next_++];
  // A line longer than the buffer is cut, never overflowing it.
  size_t n = std::min(line.size(), static_cast<size_t>(length) - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

BlockWriter::BlockWriter() {
  state_.hostData = this;
  state_.write = writeLine;
}

int32_t HOST_CALL BlockWriter::writeLine(void *hostData, const char *line, int32_t length) {
  BlockWriter &self = *static_cast<BlockWriter *>(hostData);
  self.lengths_.push_back(length);
  // The text ends at its terminator, or at the end of the buffer it came from.
  size_t limit = length > 0 ? static_cast<size_t>(length) : 0;
  self.lines_.emplace_back(line, strnlen(line, limit));
  return 0;
}

}  // namespace hostsim
