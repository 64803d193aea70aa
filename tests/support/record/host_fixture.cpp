/*
 * Starts each test with the module's handler active and an empty call record, then lets the test
 * build its scene by hand. attach gives the instance, addEvent fills its next event, and assign
 * sets channels on the event that addEvent returned.
 */
#include "tests/support/record/host_fixture.h"

#include "tests/support/loaded_module.h"

namespace testing_support {

void HostTest::SetUp() {
  ASSERT_EQ(host.activateHandler(loadedModule()), ACTIVATE_OK);
  host.services.clearCalls();
}

MotionInstance *HostTest::attach(ItemId item) {
  auto *instance = static_cast<MotionInstance *>(host.attachHandler(item));
  EXPECT_NE(instance, nullptr);
  return instance;
}

MotionEvent &HostTest::addEvent(MotionInstance *instance, int32_t putFrame, int32_t startFrame,
                                int32_t endFrame, double playRate, ItemId source) {
  // The old count is the new event's index: with two events stored this fills events[2] and leaves
  // eventCount at 3.
  MotionEvent &event = instance->events[instance->eventCount++];
  event.putFrame = putFrame;
  event.startFrame = startFrame;
  event.endFrame = endFrame;
  event.playRate = playRate;
  event.itemId = source;
  event.resolved = 1;
  return event;
}

void HostTest::assign(MotionEvent &event, int channel, ChannelAssign word, double amplitude) {
  event.assign[channel] = word;
  event.amplitude[channel] = amplitude;
}

}  // namespace testing_support
