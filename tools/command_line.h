// The command line of vestrow-host: parsed, the chosen sub-command run, and
// every failure turned into one line on standard error and an exit status.
#pragma once

namespace tools {

// Runs the command `argv` names; returns the process's exit status: 0 done,
// 1 an error, 2 a usage error (or what `inspect --strict` gives).
int runCommandLine(int argc, const char *const *argv);

}  // namespace tools
