// A value a panel script sets that the panel holds otherwise (a slider keeps
// within its range) plays on, as a person would see it, with a warning that
// says what the control now holds.
#include <gtest/gtest.h>

#include "tests/support/loaded_module.h"
#include "tests/tools/command_run.h"

namespace {

TEST(PanelWarnings, AValueThePanelHoldsOtherwiseIsAWarning) {
  testing_support::ScratchDir dir;
  const std::string script = dir.file("clamp.panel");
  testing_support::writeFile(
      script,
      "click row 0\npress Edit Event\nset Put frame = 99999\nset Play rate = 0.5\ncancel\n");
  testing_support::CommandOutcome r =
      testing_support::runCommand({"panel", VESTROW_SOURCE_DIR "/examples/arm-follow.lws", "--item",
                                   "Follower", "--script", script});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: " + script + " line 3: slider beside \"Put frame\" holds 9999, not 99999\n");
}

}  // namespace
