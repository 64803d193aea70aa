// The command's own readers of outside text: frame ranges and channel lists
// from the command line, and instance blocks as inspect reads them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/plot/channel_plot.h"
#include "tools/report/inspect_report.h"
#include "tools/session/frame_range.h"

namespace {

hostsim::Scene makeScene() {
  hostsim::Scene scene;
  ItemId arm = scene.add(hostsim::ItemKind::Object, "Arm");
  scene.add(hostsim::ItemKind::Bone, "Lower", 0, arm);
  scene.add(hostsim::ItemKind::Object, "Follower");
  scene.add(hostsim::ItemKind::Camera, "Camera");
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);

  try {
    tools::FrameRange range = tools::parseFrameRange(text);
    // A range that parses must hold at least one frame and step forward; text that can't give one
    // has to end in UsageError. An exception of an unrelated type goes uncaught and ends the run
    // as a failure.
    if (range.step < 1 || range.last < range.first || range.count() < 1) std::abort();
  } catch (const tools::UsageError &e) {
    if (std::string(e.what()).empty()) std::abort();
  }
  try {
    for (int channel : tools::parseChannels(text)) {
      if (channel < 0 || channel > 5) std::abort();
    }
  } catch (const tools::CommandError &) {
  }

  std::vector<std::string> lines;
  size_t start = 0;
  // Runs one past the last character so the end of the text closes the final line: "a\n" gives "a"
  // and "", and empty input gives one empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Built on the first input and shared by later ones, hence const.
  static const hostsim::Scene scene = makeScene();
  // Outside any try: a malformed block must still yield a report with text, not an exception.
  tools::InspectReport report = tools::inspectScene(scene, {{0x10000001u, 1, 1, lines}});
  if (report.text.empty()) std::abort();
  return 0;
}
