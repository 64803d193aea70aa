// Each case in a process of its own: this program started again with a
// hidden argument, so that a module that crashes or hangs fails the case it
// was in and the next case goes on. The case process tells its parent each
// step it begins and how it ended, one line each.
#pragma once

#include <cstdint>
#include <string>

#include "tools/validate/validate_cases.h"

namespace tools::validate {

// The hidden first argument: `validate-case CASE MODULE SEED PARENT`.
constexpr char kValidateCaseCommand[] = "validate-case";

enum class Outcome { Pass, Fail, Skip };

struct CaseResult {
  std::string name;
  std::string description;
  Outcome outcome = Outcome::Fail;
  std::string reason;  // the first thing that broke, or why the case was skipped
  double seconds = 0;
};

struct CaseLaunch {
  std::string program;  // this program, or the vestrow-host a test names
  std::string module;
  uint64_t seed = 0;
  double timeoutSeconds = 60;
};

// Runs one case in its own process and says how it ended.
CaseResult runCaseProcess(const ValidateCase &validateCase, const CaseLaunch &launch);

// The case process's side: argv as this program got it. Returns its status.
int runCaseWorker(int argc, const char *const *argv);

}  // namespace tools::validate
