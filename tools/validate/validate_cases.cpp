/*
 * Holds the fixed table of cases, which ties each name to its description and the function that
 * runs it. Running, listing and name lookup all go through this one table, so a new entry here
 * reaches all three, and its place sets its order.
 */
#include "tools/validate/validate_cases.h"

namespace tools::validate {

// Built on the first call and kept until the program ends, so pointers to its entries stay valid
// and callers may hold on to them.
const std::vector<ValidateCase> &validateCases() {
  static const std::vector<ValidateCase> cases = {
      {"file",
       "The file is a module of this build's kind, whole, exporting the descriptor alone; the "
       "descriptor and its server table are well formed and terminated; startup and shutdown "
       "pair up, also when the module is loaded again.",
       runFileCase},
      {"activation",
       "Each server activates at the interface versions it serves and refuses the others with "
       "the bad-version answer; an activation with each service it asks for withheld answers "
       "without crashing, and a live instance still works after it.",
       runActivationCase},
      {"instances",
       "Create, copy and destroy pair up and leak nothing, a copy stands alone; description and "
       "listUsedItems keep their contracts; empty, truncated, over-long and random blocks load "
       "without a crash; a saved block loads back and saves again to the same lines.",
       runInstancesCase},
      {"evaluation",
       "Evaluate at ordinary, negative, huge and non-finite times, before any load and with the "
       "source items removed, never crashes and gives the same outputs to the bit; the module "
       "asks only what the host serves, and only within the call.",
       runEvaluationCase},
      {"panel",
       "The settings panel opens and closes by OK and by Cancel; seeded random user actions for "
       "a bounded time leave no crash and no violation; nothing is used after the panel is "
       "destroyed.",
       runPanelCase},
  };
  return cases;
}

// The match is exact, including upper and lower case. Null is an ordinary answer, which
// chosenCases turns into a usage error.
const ValidateCase *findCase(const std::string &name) {
  for (const ValidateCase &c : validateCases()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace tools::validate
