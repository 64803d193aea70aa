// Runs the built vestrow-host as a user does, from a shell (not on Windows).
#pragma once

#include <string>

namespace testing_support {

struct CommandRun {
  int status = -1;     // as the shell reports it: 0 for success
  std::string output;  // stdout and stderr together, or stdout alone (runHostApart)
  std::string errors;  // stderr, from runHostApart
};

CommandRun runHost(const std::string &arguments);
// The same, with standard error kept apart from standard output.
CommandRun runHostApart(const std::string &arguments);
// The same as runHost, with `folder` as the working folder.
CommandRun runHostIn(const std::string &folder, const std::string &arguments);
// The built vestrow-host, for commands that start it themselves.
std::string hostProgram();

// A device like /dev/full (every write fails for want of space) for a test to
// write to: a node of its own in `folder` where the test may make one, so a
// faulty writer cannot replace the system's; /dev/full where it cannot (and
// so cannot replace it either); empty when neither is writable.
std::string fullDevice(const std::string &folder);

// Quotes a path for the shell.
std::string shellQuoted(const std::string &path);

}  // namespace testing_support
