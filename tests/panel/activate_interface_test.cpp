// Activating the settings panel: versions, a missing toolkit, and a toolkit
// that cannot make the panel or one of its controls.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/record/panel_fixture.h"

namespace {

using testing_support::PanelTest;

// Opens the settings panel under conditions where it has to give up, and checks the returned code,
// the error box and the state of the instance. SetUp fills the instance with events, a selection
// and a folder, then keeps a byte copy that untouched() compares against later. The tests first
// withhold a host global or make the toolkit fail, then call openPanel and read the messages and
// toolkit operations it left behind.
class PanelActivation : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Something of everything the panel could touch, to see that it does not.
    storeEvents({event(10, box), event(20, arm, ITEM_TYPE_BONE)});
    instance->selectedEvent = 1;
    std::strcpy(instance->fileDir, "C:\\scenes");
    // Taken after the last change to the instance; a field set later would make untouched() fail.
    // Copying raw bytes brings padding along, which the byte comparison needs.
    std::memcpy(&before, instance, sizeof before);
    host->clearCalls();
  }
  bool untouched() const { return std::memcmp(&before, instance, sizeof before) == 0; }

  MotionInstance before;
};

TEST_F(PanelActivation, VersionsOtherThanOneReturnOneAndTouchNothing) {
  for (int32_t version : {0, 2, -1}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(openPanel(nullptr, version), ACTIVATE_BAD_VERSION);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(toolkit->ops.empty());
    // The version is judged before any global is requested from the host.
    EXPECT_EQ(host->countCalls("global"), 0u);
  }
}

TEST_F(PanelActivation, WithoutTheToolkitTheErrorBoxAndTwo) {
  host->withhold(GLOBAL_PANEL_SERVICES);
  EXPECT_EQ(openPanel(nullptr), ACTIVATE_BAD_GLOBAL);
  ASSERT_EQ(host->messages.size(), 1u);
  EXPECT_TRUE(host->messages[0].error);
  EXPECT_EQ(host->messages[0].first, "Unable to activate globalLWPanelServices");
  EXPECT_EQ(host->messages[0].second, "please add plugin lwpanel.p");
  EXPECT_TRUE(untouched());
  EXPECT_TRUE(toolkit->ops.empty());
}

// Activating the handler while messages are withheld fails, and the panel opened after it has no
// service to show a box with. The return code must still report the missing toolkit.
TEST_F(PanelActivation, WithoutAStoredMessageServiceNoBoxButStillTwo) {
  host->withhold(GLOBAL_MESSAGES);
  HandlerTable table{};
  ASSERT_EQ(activateHandler(HANDLER_VERSION_MAX, table), ACTIVATE_BAD_GLOBAL);
  host->withhold(GLOBAL_PANEL_SERVICES);
  EXPECT_EQ(openPanel(nullptr), ACTIVATE_BAD_GLOBAL);
  EXPECT_TRUE(host->messages.empty());
  EXPECT_TRUE(untouched());
}

// Failing to make the panel still returns ACTIVATE_OK, and no box appears.
TEST_F(PanelActivation, APanelThatCannotBeMadeGivesZeroAndKeepsTheNewPanelFields) {
  toolkit->failCreatePanel = true;
  EXPECT_EQ(openPanel(nullptr), ACTIVATE_OK);
  EXPECT_TRUE(host->messages.empty());
  EXPECT_EQ(instance->globalFunc, host->globalFunc());
  EXPECT_EQ(instance->panelServices, toolkit->services());
  // Everything past the two fields is as it was.
  size_t rest = offsetof(MotionInstance, enableCtl);
  EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char *>(&before) + rest,
                           reinterpret_cast<const char *>(instance) + rest, sizeof before - rest));
  ASSERT_EQ(toolkit->ops.size(), 1u);
  EXPECT_EQ(toolkit->ops[0].op, "createPanel");
  EXPECT_EQ(toolkit->ops[0].text, "Vestrow ver1.04c");
}

TEST_F(PanelActivation, AControlThatCannotBeMadeAbandonsThePanelAndRestoresTheInstance) {
  // Indices from 0: the first control, two in between, and 38, the last of the 39.
  for (int failing : {0, 7, 20, 38}) {
    SCOPED_TRACE(failing);
    // The toolkit counts createControl calls over its life: a fresh one each time.
    toolkit.reset();  // withdraws its global first
    toolkit = std::make_unique<hostsim::PanelToolkit>(*host);
    toolkit->failCreateControlAt = failing;
    EXPECT_EQ(openPanel(nullptr), ACTIVATE_OK);
    EXPECT_TRUE(untouched()) << "the backup is written back, panel fields included";
    std::vector<std::string> ops;
    for (const hostsim::PanelOp &op : toolkit->ops) {
      // Tags may be read or written between creations, so they are left out and the sequence of
      // making and destroying remains.
      if (op.op != "getTag" && op.op != "setTag") ops.push_back(op.op);
    }
    std::vector<std::string> expected{"createPanel"};
    // The refused call is recorded too: failing at 7 gives eight createControl entries, and then
    // the panel is destroyed.
    expected.insert(expected.end(), failing + 1, "createControl");
    expected.push_back("destroyPanel");
    EXPECT_EQ(ops, expected);
    EXPECT_TRUE(host->messages.empty());
  }
}

}  // namespace
