// The cases `validate` runs, each in a process of its own: a name, a sentence
// for `validate --list`, and what the case process does. Each asks only what
// the host interface promises of any module of its kind.
#pragma once

#include <string>
#include <vector>

#include "tools/validate/case_run.h"

namespace tools::validate {

struct ValidateCase {
  const char *name;
  const char *description;
  void (*run)(CaseRun &run, const std::string &modulePath);
};

// In the order they run.
const std::vector<ValidateCase> &validateCases();
// The case named `name`, or null.
const ValidateCase *findCase(const std::string &name);

void runFileCase(CaseRun &run, const std::string &modulePath);
void runActivationCase(CaseRun &run, const std::string &modulePath);
void runInstancesCase(CaseRun &run, const std::string &modulePath);
void runEvaluationCase(CaseRun &run, const std::string &modulePath);
void runPanelCase(CaseRun &run, const std::string &modulePath);

}  // namespace tools::validate
