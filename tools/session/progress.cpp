#include "tools/session/progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tools {

ProgressShown progressFor(bool asked, bool dataOnStandardOutput) {
  if (asked) return ProgressShown::Always;
  if (dataOnStandardOutput && isatty(fileno(stdout)) != 0) return ProgressShown::Never;
  return ProgressShown::OnTerminal;
}

Progress::Progress(std::string what, long long total, ProgressShown shown)
    : what_(std::move(what)),
      total_(total),
      terminal_(isatty(fileno(stderr)) != 0),
      shown_(shown == ProgressShown::Always || (terminal_ && shown == ProgressShown::OnTerminal)) {
  last_ = std::chrono::steady_clock::now();
}

Progress::~Progress() {
  if (drawn_ && terminal_) std::fprintf(stderr, "\r\033[K");
}

void Progress::update(long long done) {
  if (!shown_ || total_ <= 0 || finished_) return;
  auto now = std::chrono::steady_clock::now();
  auto interval = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
  if (now - last_ < interval && done < total_) return;
  last_ = now;
  finished_ = done >= total_;
  double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total_);
  if (terminal_) {
    std::fprintf(stderr, "\r%s %lld of %lld (%.0f%%)\033[K", what_.c_str(), done, total_, percent);
  } else {
    std::fprintf(stderr, "%s %lld of %lld (%.0f%%)\n", what_.c_str(), done, total_, percent);
  }
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tools
