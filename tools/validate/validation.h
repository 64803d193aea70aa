// A validation run: the cases chosen, each in its own process, and the report
// of what each gave, as text for a person or JSON for a program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/validate/case_process.h"

namespace tools::validate {

struct ValidateOptions {
  std::string module;
  std::vector<std::string> only;  // case names; empty: every case
  uint64_t seed = 0;
  double timeoutSeconds = 60;
  std::string program;  // the program to run cases in; empty: this one
};

// The cases `only` names, in the order they run; throws UsageError for a name
// that is no case.
std::vector<const ValidateCase *> chosenCases(const std::vector<std::string> &only);

// Runs the chosen cases one after the other; `each` hears each result as it comes.
std::vector<CaseResult> runValidation(const ValidateOptions &options,
                                      const std::function<void(const CaseResult &)> &each = {});

struct Tally {
  int passed = 0, failed = 0, skipped = 0;
};
Tally tally(const std::vector<CaseResult> &results);

// "validating MODULE, seed N (--seed N repeats this run)".
std::string reportHeading(const ValidateOptions &options);
// "pass  file", "FAIL  evaluation  WHY", "skip  panel  WHY".
std::string reportLine(const CaseResult &result);
// "N passed, M failed, K skipped".
std::string summaryLine(const Tally &counted);
std::string reportJson(const ValidateOptions &options, const std::vector<CaseResult> &results);
// Each case's name and sentence, for `validate --list`.
std::string caseList();

}  // namespace tools::validate
