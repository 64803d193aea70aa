/*
 * Runs the chosen cases one after another and turns their results into text or JSON. runValidation
 * fills one CaseLaunch from the options, passes it to runCaseProcess for each case and hands every
 * result to the callback as it arrives. The report functions return strings and print nothing,
 * leaving output to the caller. Text and JSON take their counts from the same tally.
 */
#include "tools/validate/validation.h"

#include <nlohmann/json.hpp>

#include "hostsim/link/module_loader.h"
#include "tools/commands.h"

namespace tools::validate {

namespace {

using json = nlohmann::ordered_json;

const char *outcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass:
      return "pass";
    case Outcome::Fail:
      return "fail";
    case Outcome::Skip:
      return "skip";
  }
  // Reached only for a value outside the enum, which then reads as a failure rather than a pass.
  return "fail";
}

std::string caseNames() {
  std::string names;
  for (const ValidateCase &c : validateCases())
    names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

}  // namespace

// All names are checked before any is used, so one wrong name refuses the whole list. The
// selection then walks the table, not the request: panel, file, panel gives file and panel, once
// each and in table order. An empty list chooses every case.
std::vector<const ValidateCase *> chosenCases(const std::vector<std::string> &only) {
  for (const std::string &name : only) {
    if (!findCase(name)) {
      throw UsageError("--only: no case \"" + name + "\" (the cases: " + caseNames() + ")");
    }
  }
  std::vector<const ValidateCase *> chosen;
  for (const ValidateCase &c : validateCases()) {
    bool named = only.empty();
    for (const std::string &name : only) named = named || name == c.name;
    if (named) chosen.push_back(&c);
  }
  return chosen;
}

std::vector<CaseResult> runValidation(const ValidateOptions &options,
                                      const std::function<void(const CaseResult &)> &each) {
  CaseLaunch launch;
  // By default the case processes run this same executable.
  launch.program = options.program.empty() ? hostsim::executablePath() : options.program;
  launch.module = options.module;
  launch.seed = options.seed;
  launch.timeoutSeconds = options.timeoutSeconds;
  std::vector<CaseResult> results;
  for (const ValidateCase *c : chosenCases(options.only)) {
    results.push_back(runCaseProcess(*c, launch));
    // The reference is good only during the call, since the next push_back may move the results.
    if (each) each(results.back());
  }
  return results;
}

Tally tally(const std::vector<CaseResult> &results) {
  Tally counted;
  for (const CaseResult &result : results) {
    if (result.outcome == Outcome::Pass) ++counted.passed;
    if (result.outcome == Outcome::Fail) ++counted.failed;
    if (result.outcome == Outcome::Skip) ++counted.skipped;
  }
  return counted;
}

std::string reportHeading(const ValidateOptions &options) {
  const std::string seed = std::to_string(options.seed);
  return "validating " + options.module + ", seed " + seed + " (--seed " + seed +
         " repeats this run)\n";
}

std::string reportLine(const CaseResult &result) {
  char head[64];
  const char *word = result.outcome == Outcome::Fail ? "FAIL" : outcomeWord(result.outcome);
  // Ten columns just fit the longest names, activation and evaluation. Without a reason, a shorter
  // name leaves padding at the end, which is trimmed below.
  std::snprintf(head, sizeof head, "%-4s  %-10s", word, result.name.c_str());
  std::string line = head;
  if (!result.reason.empty()) line += "  " + result.reason;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string summaryLine(const Tally &counted) {
  return std::to_string(counted.passed) + " passed, " + std::to_string(counted.failed) +
         " failed, " + std::to_string(counted.skipped) + " skipped\n";
}

std::string reportJson(const ValidateOptions &options, const std::vector<CaseResult> &results) {
  json cases = json::array();
  for (const CaseResult &result : results) {
    // An empty reason is written as null, so the key is present in every case.
    cases.push_back({{"name", result.name},
                     {"description", result.description},
                     {"result", outcomeWord(result.outcome)},
                     {"reason", result.reason.empty() ? json(nullptr) : json(result.reason)},
                     {"seconds", result.seconds}});
  }
  const Tally counted = tally(results);
  json document = {{"schema", "vestrow-host validate"},
                   {"version", 1},
                   {"module", options.module},
                   {"seed", options.seed},
                   {"cases", cases},
                   {"passed", counted.passed},
                   {"failed", counted.failed},
                   {"skipped", counted.skipped}};
  // With the replace handler, bytes that are not valid UTF-8, as a path may hold, become
  // replacement characters; the default handler would throw and lose the report.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string caseList() {
  std::string text;
  for (const ValidateCase &c : validateCases()) {
    char name[32];
    // The padding is also the gap before the description, so a name of 12 letters or more would
    // run into it.
    std::snprintf(name, sizeof name, "%-12s", c.name);
    text += name + std::string(c.description) + "\n";
  }
  return text;
}

}  // namespace tools::validate
