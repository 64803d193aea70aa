// Colour on a terminal only: never in a pipe or a file, nor with NO_COLOR set.
#include "tools/console.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Owns a pseudo-terminal pair. `stream` wraps the follower, so fclose closes that descriptor too
// and only the leader needs a close of its own. When openpty fails, `stream` stays null and the
// test stops at its first assertion.
struct Terminal {
  int leader = -1, follower = -1;
  FILE *stream = nullptr;
  Terminal() {
    if (openpty(&leader, &follower, nullptr, nullptr, nullptr) == 0) {
      stream = fdopen(follower, "w");
    }
  }
  ~Terminal() {
    if (stream) std::fclose(stream);
    if (leader >= 0) close(leader);
  }
};

TEST(Console, ColourOnATerminalOnly) {
  unsetenv("NO_COLOR");
  const char *term = std::getenv("TERM");
  // Copied before the setenv below, which may invalidate what getenv returned. After this `term`
  // serves only to tell whether TERM was set at all.
  std::string keptTerm = term ? term : "";
  setenv("TERM", "xterm", 1);
  Terminal terminal;
  ASSERT_NE(terminal.stream, nullptr) << "no pseudo-terminal";
  EXPECT_EQ(tools::coloured(terminal.stream, tools::Colour::Warning, "warning:"),
            "\033[1;33mwarning:\033[0m");
  EXPECT_EQ(tools::coloured(terminal.stream, tools::Colour::Error, "vestrow-host:"),
            "\033[1;31mvestrow-host:\033[0m");
  setenv("NO_COLOR", "1", 1);
  EXPECT_EQ(tools::coloured(terminal.stream, tools::Colour::Warning, "warning:"), "warning:");
  unsetenv("NO_COLOR");
  setenv("TERM", "dumb", 1);
  EXPECT_EQ(tools::coloured(terminal.stream, tools::Colour::Warning, "warning:"), "warning:");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FILE *piped = fdopen(ends[1], "w");
  // TERM names a colour terminal again, so the pipe alone accounts for the plain text expected
  // next.
  setenv("TERM", "xterm", 1);
  EXPECT_EQ(tools::coloured(piped, tools::Colour::Warning, "warning:"), "warning:");
  std::fclose(piped);
  close(ends[0]);
  if (term) {
    setenv("TERM", keptTerm.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
#endif
