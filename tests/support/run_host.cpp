#include "tests/support/run_host.h"

#include <cstdio>

#include "hostsim/module_loader.h"

namespace testing_support {

std::string shellQuoted(const std::string &path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CommandRun runHost(const std::string &arguments) {
  CommandRun run;
#ifndef _WIN32
  std::string module = hostsim::moduleBesideExecutable();
  std::string folder = module.substr(0, module.find_last_of('/'));
  std::string command = shellQuoted(folder + "/vestrow-host") + " " + arguments + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  run.status = pclose(pipe);
#else
  (void)arguments;
#endif
  return run;
}

}  // namespace testing_support
