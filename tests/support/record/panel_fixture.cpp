/*
 * Sets up a small scene with a panel toolkit, opens the settings panel through the module's own
 * interface server and turns recorded drawing into lines a test can compare. The function given to
 * openPanel becomes the toolkit's driver and runs while the server's activate call is still in
 * progress; playScript takes the same path with a parsed script. Controls are looked up by the
 * handles in the shared instance, so ctl is for use from inside that function.
 */
#include "tests/support/record/panel_fixture.h"

#include <cstdlib>
#include <cstring>

#include "hostsim/diagnostics.h"

namespace testing_support {

void PanelTest::SetUp() {
  ModuleTest::SetUp();
  box = scene.add(hostsim::ItemKind::Object, "Box");
  ball = scene.add(hostsim::ItemKind::Object, "Ball");
  rig = scene.add(hostsim::ItemKind::Object, "Rig");
  ItemId root = scene.add(hostsim::ItemKind::Bone, "Root", 0, rig);
  arm = scene.add(hostsim::ItemKind::Bone, "Arm", root, rig);
  camera = scene.add(hostsim::ItemKind::Camera, "Camera");
  light = scene.add(hostsim::ItemKind::Light, "Key Light");
  toolkit = std::make_unique<hostsim::PanelToolkit>(*host);
  instance = static_cast<MotionInstance *>(createInstance());
  ASSERT_NE(instance, nullptr);
}

void PanelTest::TearDown() {
  // The toolkit was built on the host, so it is destroyed before the base class's teardown runs.
  toolkit.reset();
  ModuleTest::TearDown();
}

int32_t PanelTest::openPanel(const std::function<int32_t(hostsim::ToolkitPanel &)> &user,
                             int32_t version) {
  // The driver runs inside the module's activation: nothing may unwind through it.
  toolkit->driver = [user](hostsim::ToolkitPanel &panel) {
    try {
      return user(panel);
    } catch (const hostsim::Fault &fault) {
      ADD_FAILURE() << "the panel refused: " << fault.what();
      return 0;
    }
  };
  const hostsim::ServerInfo *server = loadedModule().find(CLASS_ITEM_MOTION_INTERFACE);
  EXPECT_NE(server, nullptr);
  // EXPECT_NE records the failure but lets the function go on, so a missing server needs its own
  // way out.
  if (!server) return -1;
  return server->activate(version, host->globalFunc(), instance);
}

int32_t PanelTest::playScript(const std::string &text) {
  hostsim::PanelScriptPlayer player(*toolkit, hostsim::parsePanelScript(text));
  int32_t result = openPanel([&](hostsim::ToolkitPanel &panel) { return player.play(panel); });
  // The message is evaluated only when the expectation fails, so fault() is dereferenced only when
  // there is a fault.
  EXPECT_FALSE(player.fault()) << player.fault()->what();
  EXPECT_TRUE(player.played());
  return result;
}

hostsim::ToolkitControl &PanelTest::ctl(const std::string &field) {
  hostsim::ToolkitControl *found = toolkit->control(instanceControl(instance, field));
  if (!found) {
    ADD_FAILURE() << "no control in field " << field;
    // The function returns a reference and has none to give here, so the whole test program ends.
    std::abort();
  }
  return *found;
}

void PanelTest::storeEvents(const std::vector<MotionEvent> &events) {
  instance->eventCount = static_cast<int32_t>(events.size());
  for (size_t i = 0; i < events.size(); ++i) instance->events[i] = events[i];
}

MotionEvent PanelTest::event(int32_t putFrame, ItemId source, int32_t itemType) {
  MotionEvent e;
  // Fields not set below, such as startFrame, stay 0: the event spans source frames 0 to 60 at
  // rate 1.
  std::memset(&e, 0, sizeof e);
  e.putFrame = putFrame;
  e.endFrame = 60;
  e.playRate = 1.0;
  e.itemType = itemType;
  e.itemId = source;
  e.resolved = 1;
  for (double &amplitude : e.amplitude) amplitude = 1.0;
  return e;
}

std::string describeOp(const hostsim::PanelOp &op) {
  auto n = [](int32_t v) { return std::to_string(v); };
  if (op.op == "writeText") {
    return "text " + n(op.colour) + " " + n(op.x) + " " + n(op.y) + " " + op.text;
  }
  if (op.op == "fillBox") {
    return "fill " + n(op.colour) + " " + n(op.x) + " " + n(op.y) + " " + n(op.w) + " " + n(op.h);
  }
  if (op.op == "plotPixel") return "pixel " + n(op.colour) + " " + n(op.x) + " " + n(op.y);
  return op.op + " " + n(op.control) + " " + n(op.tag);
}

std::vector<std::string> PanelTest::drawingSince(size_t mark) const {
  std::vector<std::string> lines;
  for (size_t i = mark; i < toolkit->ops.size(); ++i) {
    const hostsim::PanelOp &op = toolkit->ops[i];
    // Other operations are recorded in the same list, so `mark` counts them too, but they give no
    // line here.
    if (op.op == "writeText" || op.op == "fillBox" || op.op == "plotPixel") {
      lines.push_back(describeOp(op));
    }
  }
  return lines;
}

}  // namespace testing_support
