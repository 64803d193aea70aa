/*
 * Draws a counter over itself on stderr. The constructor settles once whether stderr is a
 * terminal, update() redraws the line, and the destructor erases it if it was ever drawn.
 */
#include "tools/progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tools {

Progress::Progress(std::string what, long long total)
    : what_(std::move(what)), total_(total), shown_(isatty(fileno(stderr)) != 0) {
  last_ = std::chrono::steady_clock::now();
}

Progress::~Progress() {
  if (drawn_) std::fprintf(stderr, "\r\033[K");
}

void Progress::update(long long done) {
  if (!shown_ || total_ <= 0) return;
  auto now = std::chrono::steady_clock::now();
  // The first line waits its 100 ms too, but a count that reaches total_ is drawn however soon it
  // comes.
  if (now - last_ < std::chrono::milliseconds(100) && done < total_) return;
  last_ = now;
  std::fprintf(stderr, "\r%s %lld of %lld (%.0f%%)\033[K", what_.c_str(), done, total_,
               100.0 * static_cast<double>(done) / static_cast<double>(total_));
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tools
