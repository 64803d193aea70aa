// Runs vestrow-host's command line in this process, as both builds can:
// its status and what it printed on each stream.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/command_line.h"

namespace testing_support {

struct CommandOutcome {
  int status;
  std::string out, err;
};

inline CommandOutcome runCommand(const std::vector<std::string> &arguments) {
  std::vector<const char *> argv{"vestrow-host"};
  for (const std::string &a : arguments) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = tools::runCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

}  // namespace testing_support
