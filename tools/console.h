// How much the command says, and whether in colour. --quiet leaves errors
// alone; --verbose lists every warning; colour is for a terminal only, never
// in a pipe or a file, nor with NO_COLOR set (https://no-color.org).
#pragma once

#include <cstdio>
#include <string>

namespace tools {

enum class Verbosity { Quiet, Normal, Verbose };

// For the whole command; runCommandLine sets it from -q and -v.
void setVerbosity(Verbosity verbosity);
Verbosity verbosity();
// Whether what the command reports of its work (what it wrote, what it baked)
// is to be said: not with --quiet.
bool reportsWork();

// Whether `stream` is a terminal (a person reads it), not a pipe or a file.
bool isTerminal(FILE *stream);

enum class Colour { Error, Warning, Heading };

// `text` in `colour` when `stream` is a terminal and NO_COLOR is unset, else as it is.
std::string coloured(FILE *stream, Colour colour, const std::string &text);

}  // namespace tools
