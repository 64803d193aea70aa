/*
 * Keeps a case's current step and the violations reported so far, and turns them into lines for
 * the parent or thrown verdicts. A violation is only stored when it is reported, since the module
 * may be on the stack then. The throw comes later, from step or checkViolations, once the case has
 * control again.
 */
#include "tools/validate/case_run.h"

#include "hostsim/text/printable.h"
#include "tools/bake/worker_process.h"

namespace tools::validate {

CaseRun::CaseRun(WorkerEnd *end, uint64_t seed)
    : end_(end), seed_(seed), scope_([this](const hostsim::Violation &violation) {
        violations_.push_back(violation.text());
      }) {}

void CaseRun::step(const std::string &what) {
  // Checked before step_ changes, so the failure names the step that caused it, not the next.
  checkViolations();
  announce(what);
}

void CaseRun::announce(const std::string &what) {
  step_ = what;
  send("step " + what);
}

void CaseRun::fail(const std::string &why) const {
  throw CaseFailed{step_.empty() ? why : step_ + ": " + why};
}

void CaseRun::skip(const std::string &why) const {
  throw CaseSkipped{why};
}

void CaseRun::checkViolations() const {
  if (violations_.empty()) return;
  std::string more = violations_.size() > 1
                         ? " (and " + std::to_string(violations_.size() - 1) + " more)"
                         : std::string();
  fail("the module broke the host interface: " + violations_.front() + more);
}

void CaseRun::send(const std::string &line) const {
  if (!end_) return;
  // One line each: what a module's text holds is shown, never taken as a line end.
  std::string text = hostsim::printable(line) + "\n";
  end_->write(text.data(), text.size());
}

}  // namespace tools::validate
