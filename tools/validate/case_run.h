// One validation case as its own process runs it: what it is doing now, told
// to the process that started it as it goes (so a crash or a hang names the
// step it stopped in), and how it ends. Every violation of the host interface
// the stand-in host reports while the case runs fails it at the next check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/diagnostics.h"

namespace tools {

class WorkerEnd;

namespace validate {

// How a case ends early: thrown by CaseRun::fail and CaseRun::skip.
struct CaseFailed {
  std::string why;
};
struct CaseSkipped {
  std::string why;
};

class CaseRun {
 public:
  // `end` carries the lines to the parent; null keeps them (a test).
  CaseRun(WorkerEnd *end, uint64_t seed);
  CaseRun(const CaseRun &) = delete;
  CaseRun &operator=(const CaseRun &) = delete;

  // Says what the case does next; fails the case first when the step before
  // left a violation.
  void step(const std::string &what);
  // The same without the check, where nothing may be thrown (a destructor).
  void announce(const std::string &what);
  const std::string &currentStep() const { return step_; }
  // Ends the case: "STEP: WHY".
  [[noreturn]] void fail(const std::string &why) const;
  [[noreturn]] void skip(const std::string &why) const;
  void require(bool ok, const std::string &why) const {
    if (!ok) fail(why);
  }
  // Fails with the first violation reported so far.
  void checkViolations() const;
  // The violations reported so far, in order.
  const std::vector<std::string> &violations() const { return violations_; }

  uint64_t seed() const { return seed_; }
  // Sends one line of the protocol ("step ...", "pass", "fail ...", "skip ...").
  void send(const std::string &line) const;

 private:
  WorkerEnd *end_;
  uint64_t seed_;
  std::string step_;
  std::vector<std::string> violations_;
  hostsim::ViolationScope scope_;
};

}  // namespace validate
}  // namespace tools
