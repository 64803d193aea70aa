/*
 * Builds shell commands that start the host program beside the test executable and collects their
 * output and status. The three public runners share one helper and differ in the working folder
 * and in where standard error goes.
 */
#include "tests/support/run_host.h"

#include <cstdio>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "hostsim/link/module_loader.h"
#include "tests/support/loaded_module.h"

namespace testing_support {

std::string shellQuoted(const std::string &path) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens
  // them: it's becomes 'it'\''s'.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string hostProgram() {
  std::string module = hostsim::moduleBesideExecutable();
#ifdef _WIN32
  return module.substr(0, module.find_last_of("/\\")) + "/vestrow-host.exe";
#else
  return module.substr(0, module.find_last_of('/')) + "/vestrow-host";
#endif
}

std::string fullDevice(const std::string &folder) {
#ifndef _WIN32
  std::string own = folder + "/full";
  if (mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return own;
  // Root is excluded because it could replace the system's device; it gets an empty result if
  // making its own node failed.
  if (geteuid() != 0 && access("/dev/full", W_OK) == 0) return "/dev/full";
#else
  (void)folder;
#endif
  return {};
}

namespace {

// Runs the command in `folder` with `redirection` for its standard error; its
// standard output (and whatever the redirection sends there) becomes `output`.
CommandRun runWith(const std::string &folder, const std::string &arguments,
                   const std::string &redirection) {
  CommandRun run;
#ifndef _WIN32
  // The arguments go in unquoted, so the shell splits them and callers quote paths themselves. If
  // cd fails, the program is not started.
  std::string command = "cd " + shellQuoted(folder) + " && " + shellQuoted(hostProgram()) + " " +
                        arguments + " " + redirection;
  FILE *pipe = popen(command.c_str(), "r");
  // The run keeps status -1 and empty output when no shell could be started.
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // This is a wait status, not the bare exit code: on Linux, exit code 2 arrives as 512.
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
  // The file has to be read before dir goes out of scope and removes its folder.
  run.errors = readFile(errors);
  return run;
}

}  // namespace testing_support
