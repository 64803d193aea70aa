#include "tests/support/run_host.h"

#include <cstdio>

#include "hostsim/module_loader.h"
#include "tests/support/loaded_module.h"

namespace testing_support {

std::string shellQuoted(const std::string &path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

namespace {

// Runs the command in `folder` with `redirection` for its standard error; its
// standard output (and whatever the redirection sends there) becomes `output`.
CommandRun runWith(const std::string &folder, const std::string &arguments,
                   const std::string &redirection) {
  CommandRun run;
#ifndef _WIN32
  std::string module = hostsim::moduleBesideExecutable();
  std::string programs = module.substr(0, module.find_last_of('/'));
  std::string command = "cd " + shellQuoted(folder) + " && " +
                        shellQuoted(programs + "/vestrow-host") + " " + arguments + " " +
                        redirection;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  run.status = pclose(pipe);
#else
  (void)folder;
  (void)arguments;
  (void)redirection;
#endif
  return run;
}

}  // namespace

CommandRun runHost(const std::string &arguments) {
  return runWith(".", arguments, "2>&1");
}

CommandRun runHostIn(const std::string &folder, const std::string &arguments) {
  return runWith(folder, arguments, "2>&1");
}

CommandRun runHostApart(const std::string &arguments) {
  ScratchDir dir;
  std::string errors = dir.file("stderr");
  CommandRun run = runWith(".", arguments, "2>" + shellQuoted(errors));
  run.errors = readFile(errors);
  return run;
}

}  // namespace testing_support
