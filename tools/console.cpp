/*
 * Keeps one verbosity level for the whole process and decides whether text is wrapped in colour
 * codes.
 */
#include "tools/console.h"

#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tools {

namespace {

Verbosity level = Verbosity::Normal;

// An empty NO_COLOR counts as unset, and TERM has to be exactly "dumb" to turn colour off.
bool inColour(FILE *stream) {
  const char *noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
  const char *term = std::getenv("TERM");
  if (term && std::string(term) == "dumb") return false;
  return isTerminal(stream);
}

}  // namespace

bool isTerminal(FILE *stream) {
  return isatty(fileno(stream)) != 0;
}

void setVerbosity(Verbosity verbosity) {
  level = verbosity;
}

Verbosity verbosity() {
  return level;
}

bool reportsWork() {
  return level != Verbosity::Quiet;
}

std::string coloured(FILE *stream, Colour colour, const std::string &text) {
  if (!inColour(stream)) return text;
  const char *start = colour == Colour::Error     ? "\033[1;31m"
                      : colour == Colour::Warning ? "\033[1;33m"
                                                  : "\033[1m";
  // The reset at the end keeps the colour from running into whatever is printed next.
  return start + text + "\033[0m";
}

}  // namespace tools
