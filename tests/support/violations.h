// Violations of the host interface in tests: each one fails the test, but for
// those a test provokes on purpose and gathers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/diagnostics.h"

namespace testing_support {

// While it lives, every violation fails the running test.
class FailOnViolation : public hostsim::ViolationScope {
 public:
  FailOnViolation()
      : hostsim::ViolationScope([](const hostsim::Violation &violation) {
          ADD_FAILURE() << "the module broke the host interface: " << violation.text();
        }) {}
};

// While it lives, the violations reported are gathered here, as their texts.
class GatheredViolations : public hostsim::ViolationScope {
 public:
  GatheredViolations()
      : hostsim::ViolationScope(
            [this](const hostsim::Violation &violation) { texts.push_back(violation.text()); }) {}
  std::vector<std::string> texts;
};

}  // namespace testing_support
