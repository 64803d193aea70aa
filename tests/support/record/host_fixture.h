// A whole stand-in host per test with the built module's motion handler
// activated, and helpers to give an item a Vestrow instance with events.
#pragma once

#include <gtest/gtest.h>

#include "hostsim/stand_in_host.h"
#include "model/motion_instance.h"
#include "tests/support/violations.h"

namespace testing_support {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A new instance attached to `item`, enabled and without events.
  MotionInstance *attach(ItemId item);
  // Appends an event driven by `source` (already resolved, no channel assigned).
  static MotionEvent &addEvent(MotionInstance *instance, int32_t putFrame, int32_t startFrame,
                               int32_t endFrame, double playRate, ItemId source);
  // Sets one target channel (0 to 5: X, Y, Z, H, P, B) of an event.
  static void assign(MotionEvent &event, int channel, ChannelAssign word, double amplitude = 1.0);

  double timeOf(double frame) const { return frame / host.scene.framesPerSecond; }
  // The item's final motion at a frame, handlers included.
  hostsim::LocalMotion motionAt(ItemId item, double frame) {
    return host.motion.finalMotion(item, timeOf(frame));
  }
  hostsim::Vec3 param(ItemId item, int32_t code, double frame) {
    hostsim::Vec3 out;
    host.motion.param(item, code, timeOf(frame), out.data());
    return out;
  }
  // Calls to the host, without the global lookups of activation.
  std::vector<hostsim::HostCall> &calls() { return host.services.calls; }

  FailOnViolation failOnViolation;
  hostsim::Host host;
};

}  // namespace testing_support
