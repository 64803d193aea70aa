/*
 * Builds fault texts and routes violations and warnings to handlers. Each scope object links
 * itself into a stack through a shared innermost pointer and unlinks on destruction, so scopes
 * must end in reverse order of creation. A violation without a scope becomes a warning, which
 * without a scope goes to standard error.
 */
#include "hostsim/diagnostics.h"

#include <cstdio>
#include <utility>

#include "hostsim/text/printable.h"

namespace hostsim {

namespace {

ViolationScope *innermostScope = nullptr;
WarningScope *innermostWarningScope = nullptr;

}  // namespace

std::string faultText(const std::string &what, const std::string &where) {
  return where.empty() ? what : where + ": " + what;
}

// The base is initialised first, so it reads both strings before they are moved from.
Fault::Fault(std::string what, std::string where)
    : std::runtime_error(faultText(what, where)),
      what_(std::move(what)),
      where_(std::move(where)) {}

Fault Fault::within(const std::string &outer) const {
  return Fault(what_, where_.empty() ? outer : faultText(where_, outer));
}

void reportViolation(Violation violation) {
  if (innermostScope) {
    innermostScope->handler_(violation);
    return;
  }
  reportWarning({"breaches of the host interface",
                 "the module broke the host interface: " + violation.text()});
}

void reportWarning(Warning warning) {
  if (innermostWarningScope) {
    innermostWarningScope->handler_(warning);
    return;
  }
  std::fprintf(stderr, "warning: %s\n", printable(warning.text).c_str());
}

// Calling reportWarning from the innermost scope's handler would re-enter that handler; starting
// at outer_ avoids the loop.
void WarningScope::passOn(Warning warning) const {
  if (outer_) {
    outer_->handler_(warning);
    return;
  }
  std::fprintf(stderr, "warning: %s\n", printable(warning.text).c_str());
}

WarningScope::WarningScope(WarningHandler handler)
    : handler_(std::move(handler)), outer_(innermostWarningScope) {
  innermostWarningScope = this;
}

WarningScope::~WarningScope() {
  innermostWarningScope = outer_;
}

ViolationScope::ViolationScope(ViolationHandler handler)
    : handler_(std::move(handler)), outer_(innermostScope) {
  innermostScope = this;
}

ViolationScope::~ViolationScope() {
  innermostScope = outer_;
}

}  // namespace hostsim
