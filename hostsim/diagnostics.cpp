/*
 * Builds fault texts and hands each violation to the innermost live scope's handler, or prints it
 * when no scope is open.
 */
#include "hostsim/diagnostics.h"

#include <cstdio>
#include <utility>

#include "hostsim/text/printable.h"

namespace hostsim {

namespace {

ViolationScope *innermostScope = nullptr;

}  // namespace

std::string faultText(const std::string &what, const std::string &where) {
  return where.empty() ? what : where + ": " + what;
}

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
  std::fprintf(stderr, "warning: the module broke the host interface: %s\n",
               printable(violation.text()).c_str());
}

ViolationScope::ViolationScope(ViolationHandler handler)
    : handler_(std::move(handler)), outer_(innermostScope) {
  innermostScope = this;
}

ViolationScope::~ViolationScope() {
  // Puts back the scope found at construction, so scopes must end in reverse order of creation.
  innermostScope = outer_;
}

}  // namespace hostsim
