// Progress of long work on standard error. On a terminal, one line redrawn in
// place at most ten times a second and cleared at the end; elsewhere (a log, a
// pipe) nothing unless asked for, and then one line a second and one at the end.
#pragma once

#include <chrono>
#include <string>

namespace tools {

enum class ProgressShown {
  OnTerminal,  // only when standard error is a terminal
  Always,      // also into a log or a pipe (--progress)
  Never,       // the terminal shows the command's data
};

// What a command shows: `asked` (--progress) forces it; data written to the
// terminal standard error shares keeps it out of the way.
ProgressShown progressFor(bool asked, bool dataOnStandardOutput);

// How long, as a person reads it: "4.2 s", "38 s", "2 min 17 s", "1 h 05 min".
std::string durationText(double seconds);
// The line shown: "baking: item-frame 1200 of 5000 (24%), 4100 a second, 3800
// left, about 0.9 s", and at the end "..., done in 1.2 s".
std::string progressText(const std::string &what, long long done, long long total, double seconds);

class Progress {
 public:
  Progress(std::string what, long long total, ProgressShown shown = ProgressShown::OnTerminal);
  ~Progress();  // clears the line on a terminal
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;
  void update(long long done);

 private:
  std::string what_;
  long long total_;
  bool terminal_;
  bool shown_;
  bool drawn_ = false;
  bool finished_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tools
