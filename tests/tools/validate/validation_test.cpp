// validate on the project's module and on small modules standing alone on
// host/, one sound and each of the others with one fault: the sound ones pass
// every case, each faulty one fails the case meant for it and no other, and
// the validator itself goes on through crashes and hangs.
#include "tools/validate/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hostsim/link/module_loader.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

namespace {

using tools::validate::CaseResult;
using tools::validate::Outcome;

// The first tests call runValidation in process and check the outcome and reason of each case; the
// last ones run the host's command line and check its exit status and text. Modules are found
// beside the test executable, and the validator is given the host program to run, so a module that
// crashes or hangs costs a case and not the test. The table of faulty modules ties each file to
// the case that must fail and to a part of its reason.
std::string besideTests(const std::string &file) {
  std::string module = hostsim::moduleBesideExecutable();
  return module.substr(0, module.find_last_of("/\\")) + "/" + file;
}

// An empty list of cases means all of them. The seed is fixed so that a failure comes back the
// same on the next run; the timeout is long by default and cut down only where a hang is expected.
std::vector<CaseResult> validate(const std::string &module, std::vector<std::string> only = {},
                                 double timeoutSeconds = 60) {
  tools::validate::ValidateOptions options;
  options.module = module;
  options.only = std::move(only);
  options.seed = 20270102;
  options.timeoutSeconds = timeoutSeconds;
  options.program = testing_support::hostProgram();
  return tools::validate::runValidation(options);
}

std::string reportOf(const std::vector<CaseResult> &results) {
  std::string text;
  for (const CaseResult &result : results) text += tools::validate::reportLine(result);
  return text;
}

TEST(Validate, TheProjectsModulePassesEveryCase) {
  std::vector<CaseResult> results = validate(hostsim::moduleBesideExecutable());
  // Asserted before the loop, since a case missing from the results would otherwise go unnoticed.
  ASSERT_EQ(results.size(), tools::validate::validateCases().size());
  for (const CaseResult &result : results) {
    EXPECT_EQ(result.outcome, Outcome::Pass) << reportOf(results);
  }
}

struct FaultyModule {
  const char *file;
  const char *failingCase;  // null: none
  const char *reasonHolds;  // a part of the failing case's reason
  // Other cases that fail too: a fault every case meets.
  std::vector<std::string> alsoFailing = {};
};

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The second test is nested
// because a preprocessor without __has_feature could not parse the call on the same line.
#define VESTROW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESTROW_ASAN 1
#endif
#endif

#ifdef _WIN32
constexpr const char *kCrashed = "exception 0xc0000005 (access violation) while evaluating";
#elif defined(VESTROW_ASAN)
// The sanitizer reports the fault and ends the process with a status of its own.
constexpr const char *kCrashed = "exit status 1 while evaluating";
#else
// The crashing module reads through a null pointer once the time reaches 1e6 either way, so the
// end is a segmentation fault, told together with the step it happened in.
constexpr const char *kCrashed = "signal 11 (Segmentation fault) while evaluating";
#endif

// In the drifting module load adds 1 to the gain: a block with gain 1 is saved as 2, and that
// block, loaded again, is saved as 3. The module with the withheld service answers that it is
// active although it got null, and the one with the late control keeps its gain field's handle
// after the panel closes, so its next save reads it.
const FaultyModule kModules[] = {
    {"minimal-sound.p", nullptr, ""},
    {"minimal-crash-in-evaluate.p", "evaluation", kCrashed},
    {"minimal-drifting-block.p", "instances", "the second save differs: line 1 \"2\" became \"3\""},
    {"minimal-withheld-service.p", "activation", "with \"LW Item Info\" withheld"},
    {"minimal-leaked-instance.p", "instances", "instances are leaked"},
    {"minimal-control-after-destroy.p", "panel", "getControlTag after its panel was destroyed"},
};

TEST(Validate, EachFaultyModuleFailsTheCaseMeantForItAlone) {
  for (const FaultyModule &module : kModules) {
    SCOPED_TRACE(module.file);
    std::vector<CaseResult> results = validate(besideTests(module.file));
    for (const CaseResult &result : results) {
      // The sound module has a null failing case, tested before the comparison; for it neither
      // flag is set and every case must pass.
      const bool meant = module.failingCase && result.name == module.failingCase;
      const bool also = std::find(module.alsoFailing.begin(), module.alsoFailing.end(),
                                  result.name) != module.alsoFailing.end();
      EXPECT_EQ(result.outcome, meant || also ? Outcome::Fail : Outcome::Pass) << reportOf(results);
      if (meant) {
        EXPECT_NE(result.reason.find(module.reasonHolds), std::string::npos) << result.reason;
      }
    }
  }
}

// The module's evaluate walks in steps of 1/30 up to the time it is given, so only huge times hold
// it up. The 8 s keep the test short, and the panel case passing afterwards shows that the hung
// case was ended without harm to the next.
TEST(Validate, AHangFailsItsCaseAtTheTimeoutAndTheNextCaseGoesOn) {
  std::vector<CaseResult> results =
      validate(besideTests("minimal-hang.p"), {"evaluation", "panel"}, 8);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, Outcome::Fail);
  EXPECT_NE(results[0].reason.find("no answer within 8 s while evaluating"), std::string::npos)
      << results[0].reason;
  EXPECT_EQ(results[1].outcome, Outcome::Pass) << results[1].reason;
  // These cases pass with the same module, so the hang stays confined to evaluation.
  std::vector<CaseResult> rest =
      validate(besideTests("minimal-hang.p"), {"file", "activation", "instances"});
  for (const CaseResult &result : rest) EXPECT_EQ(result.outcome, Outcome::Pass) << result.reason;
}

// A file cut short may still load (its section table is not needed for that):
// the file case alone sees it; a file that does not load fails every case.
TEST(Validate, AFileThatIsNoWholeModuleFailsTheFileCase) {
  testing_support::ScratchDir dir;
  const std::string whole = testing_support::readFile(besideTests("minimal-sound.p"));
  // Three quarters keeps the start of the file, so it is still recognised as a module but its end
  // is gone.
  testing_support::writeFile(dir.file("cut.p"), whole.substr(0, whole.size() * 3 / 4));
  testing_support::writeFile(dir.file("text.p"), "not a module\n");
  const struct {
    std::string path;
    const char *reasonHolds;
    bool loads;
  } files[] = {
      {dir.file("missing.p"), "cannot read the file", false},
      {dir.file("cut.p"), "the file is not whole: ", true},
      {dir.file("text.p"), "the file is a file of no module kind; this build of the host loads ",
       false},
  };
  for (const auto &file : files) {
    SCOPED_TRACE(file.path);
    std::vector<CaseResult> results = validate(file.path);
    ASSERT_EQ(results[0].name, "file");
    EXPECT_EQ(results[0].outcome, Outcome::Fail);
    EXPECT_NE(results[0].reason.find(file.reasonHolds), std::string::npos) << results[0].reason;
    // For a file that loads, the other cases are left unchecked; for the rest the loop expects
    // every one to fail.
    if (file.loads) continue;
    for (const CaseResult &result : results) {
      EXPECT_EQ(result.outcome, Outcome::Fail) << reportOf(results);
    }
  }
}

#ifndef _WIN32
using testing_support::runHostApart;
using testing_support::shellQuoted;

TEST(ValidateCommand, ReportsOneLineACaseTheSeedAndTheTally) {
  auto run = runHostApart("validate " + shellQuoted(besideTests("minimal-drifting-block.p")) +
                          " --seed 42 --only file,instances");
  // The status is as wait gives it, with the exit code in the high byte: 1 here means that a case
  // failed.
  EXPECT_EQ(run.status >> 8, 1);
  EXPECT_NE(run.output.find("seed 42 (--seed 42 repeats this run)"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\npass  file\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nFAIL  instances   block 1 loaded, saved"), std::string::npos)
      << run.output;
  // Cases left out by --only are not counted as skipped, so the two asked for make up the whole
  // tally.
  EXPECT_NE(run.output.find("\n1 passed, 1 failed, 0 skipped\n"), std::string::npos) << run.output;
}

TEST(ValidateCommand, WritesJsonWithItsSchema) {
  // A repeated --only adds to the list, just as a comma does in the test above, so two cases are
  // run.
  auto run = runHostApart("validate " + shellQuoted(hostsim::moduleBesideExecutable()) +
                          " --json --seed 7 --only file --only panel");
  EXPECT_EQ(run.status, 0) << run.errors;
  nlohmann::json document = nlohmann::json::parse(run.output);
  EXPECT_EQ(document["schema"], "vestrow-host validate");
  EXPECT_EQ(document["version"], 1);
  EXPECT_EQ(document["seed"], 7);
  ASSERT_EQ(document["cases"].size(), 2u);
  EXPECT_EQ(document["cases"][0]["name"], "file");
  EXPECT_EQ(document["cases"][1]["result"], "pass");
  EXPECT_TRUE(document["cases"][1]["reason"].is_null());
  EXPECT_EQ(document["passed"], 2);
}

TEST(ValidateCommand, ListsTheCasesAndRefusesAnUnknownOne) {
  auto list = runHostApart("validate --list");
  EXPECT_EQ(list.status, 0);
  for (const auto &c : tools::validate::validateCases()) {
    // The space after the name makes sure that a whole name is found, not the start of a longer
    // one.
    EXPECT_NE(list.output.find(std::string(c.name) + " "), std::string::npos) << list.output;
  }
  auto unknown = runHostApart("validate x.p --only files");
  // A wrong command line exits with 2, so a script can tell it from the 1 of a failed case.
  EXPECT_EQ(unknown.status >> 8, 2);
  EXPECT_NE(unknown.errors.find("no case \"files\""), std::string::npos) << unknown.errors;
}
#endif

}  // namespace
