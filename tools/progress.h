// Progress of long work on a terminal: one line redrawn in place on stderr,
// at most ten times a second, and nothing when stderr is not a terminal.
#pragma once

#include <chrono>
#include <string>

namespace tools {

class Progress {
 public:
  Progress(std::string what, long long total);
  ~Progress();  // clears the line
  void update(long long done);

 private:
  std::string what_;
  long long total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tools
