/*
 * Shows on standard error how far long work has come. A Progress takes the count done through
 * update(), lets a line through when enough time has passed, has progressText word it, and wipes
 * it from a terminal when destroyed. progressFor settles beforehand when a command shows this.
 */
#include "tools/session/progress.h"

#include <cmath>
#include <cstdio>

#include "tools/console.h"

namespace tools {

ProgressShown progressFor(bool asked, bool dataOnStandardOutput) {
  // Tested first, so that asking for progress wins over quiet.
  if (asked) return ProgressShown::Always;
  if (verbosity() == Verbosity::Quiet) return ProgressShown::Never;
  if (dataOnStandardOutput && isTerminal(stdout)) return ProgressShown::Never;
  return ProgressShown::OnTerminal;
}

std::string durationText(double seconds) {
  char text[32];
  if (seconds < 0.05) return "under 0.1 s";
  if (seconds < 10) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  } else if (seconds < 3600) {
    // Rounded before it is split, so the seconds never read 60: 119.6 becomes 120, "2 min 00 s".
    long long whole = std::llround(seconds);
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  } else {
    long long minutes = std::llround(seconds / 60);
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
  }
  return text;
}

// total must not be 0, as the percentage divides by it; update() sees to that. 1000 of 5000 after
// 0.5 s is 20%, 2000 a second, and the 4000 left take about 2.0 s.
std::string progressText(const std::string &what, long long done, long long total, double seconds) {
  char text[160];
  double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total);
  std::snprintf(text, sizeof text, "%lld of %lld (%.0f%%)", done, total, percent);
  std::string line = what + " " + text;
  // A rate needs a moment of work behind it to mean anything.
  if (seconds < 0.05 || done <= 0) return done >= total ? line + ", done" : line;
  double rate = static_cast<double>(done) / seconds;
  std::snprintf(text, sizeof text, ", %.0f a second", rate);
  line += text;
  if (done >= total) return line + ", done in " + durationText(seconds);
  double left = static_cast<double>(total - done) / rate;
  return line + ", " + std::to_string(total - done) + " left, about " + durationText(left);
}

// shown_ reads terminal_, so terminal_ has to stay declared before it in the class.
Progress::Progress(std::string what, long long total, ProgressShown shown)
    : what_(std::move(what)),
      total_(total),
      terminal_(isTerminal(stderr)),
      shown_(shown == ProgressShown::Always || (terminal_ && shown == ProgressShown::OnTerminal)) {
  // last_ starts now too, so the first line waits a full interval unless the work ends sooner.
  last_ = started_ = std::chrono::steady_clock::now();
}

Progress::~Progress() {
  if (drawn_ && terminal_) std::fprintf(stderr, "\r\033[K");
}

void Progress::update(long long done) {
  // finished_ keeps the closing line from being printed twice.
  if (!shown_ || total_ <= 0 || finished_) return;
  auto now = std::chrono::steady_clock::now();
  auto interval = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
  if (now - last_ < interval && done < total_) return;
  last_ = now;
  finished_ = done >= total_;
  std::string line =
      progressText(what_, done, total_, std::chrono::duration<double>(now - started_).count());
  if (terminal_) {
    // The erase after the text removes what a longer line before it left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tools
