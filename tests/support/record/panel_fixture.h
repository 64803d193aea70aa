// The settings panel of one instance of the loaded module, opened through the
// stand-in host's toolkit, with a small scene to pick sources from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/diagnostics.h"
#include "hostsim/panel/panel_script.h"
#include "hostsim/panel/panel_toolkit.h"
#include "hostsim/panel/panel_user.h"
#include "model/motion_instance.h"
#include "tests/support/loaded_module.h"
#include "tests/support/record/control_fields.h"

namespace testing_support {

class PanelTest : public ModuleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Activates the interface server on `instance`; `user` plays the open panel.
  int32_t openPanel(const std::function<int32_t(hostsim::ToolkitPanel &)> &user,
                    int32_t version = 1);
  // Opens the panel and plays `script`, which must parse and play without error.
  int32_t playScript(const std::string &script);

  // A person at the open panel; their actions throw a Fault when the panel
  // cannot take them, which openPanel turns into a test failure.
  hostsim::PanelUser user(hostsim::ToolkitPanel &panel) { return {*toolkit, panel}; }
  void press(hostsim::ToolkitPanel &panel, const std::string &name) {
    user(panel).press(user(panel).find(name));
  }
  void set(hostsim::ToolkitPanel &panel, const std::string &name, const std::string &value) {
    user(panel).set(user(panel).find(name), value);
  }

  // The toolkit's record of one of the instance's controls (while the panel is open).
  hostsim::ToolkitControl &ctl(const std::string &field);
  // Stores events as a scene load would: the first `eventCount` records.
  void storeEvents(const std::vector<MotionEvent> &events);
  MotionEvent event(int32_t putFrame, ItemId source = 0, int32_t itemType = ITEM_TYPE_OBJECT);

  // The drawing operations recorded from `mark` on, one line each:
  // "text <colour> <x> <y> <text>", "fill <colour> <x> <y> <w> <h>", "pixel <colour> <x> <y>".
  std::vector<std::string> drawingSince(size_t mark) const;

  std::unique_ptr<hostsim::PanelToolkit> toolkit;
  MotionInstance *instance = nullptr;
  ItemId box = 0, ball = 0, rig = 0, arm = 0, camera = 0, light = 0;
};

std::string describeOp(const hostsim::PanelOp &op);

}  // namespace testing_support
