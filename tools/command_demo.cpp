// `vestrow-host demo`: the built-in example end to end. A follower rides the lower
// bone of a two-bone arm: a copy ten frames late, then the bone's motion played
// backwards at half speed turning the follower's heading.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/output_file.h"
#include "hostsim/panel/panel_render.h"
#include "hostsim/text/printable.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_scene.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/panel/panel_session.h"
#include "tools/plot/channel_plot.h"
#include "tools/report/inspect_report.h"

namespace tools {

// Without extern, these lines would define two empty strings private to this file, since a const
// at namespace scope has internal linkage.
extern const std::string kExampleScene;
extern const std::string kExamplePanelScript;

namespace {

struct DemoOptions {
  std::string dir = "vestrow-demo";
  std::string module;
};

// Opens the follower's panel on its first event, ready to edit it.
const char *const kDemoPanelScript = "click row 0\npress Edit Event\ncancel\n";

// Pads the path to 36 columns so the descriptions line up; a longer path is not cut, it pushes its
// description right.
void wrote(const std::string &path, const char *what) {
  std::printf("  %-36s %s\n", path.c_str(), what);
}

// The order of steps matters. The example scene is written first because the session is opened
// from that path. The panel and plots come before applyBake(), which changes the session, so they
// still work on the follower as the module drives it.
void runDemo(const DemoOptions &options) {
  std::error_code error;
  // A folder that exists already is no error, so the demo can be run again into the same one.
  std::filesystem::create_directories(options.dir, error);
  if (error) throw CommandError("cannot make " + options.dir + ": " + error.message());
  const std::string dir = options.dir + "/";
  std::printf("Vestrow demo: a follower driven by the lower bone of a two-bone arm\n\n");

  hostsim::writeOutputFile(dir + "arm-follow.lws", kExampleScene);
  hostsim::writeOutputFile(dir + "arm-follow.panel", kExamplePanelScript);

  hostsim::SceneRead read;
  try {
    read = hostsim::readSceneText(kExampleScene);
  } catch (const hostsim::Fault &fault) {
    throw CommandError(std::string("the example scene does not read: ") + fault.what());
  }
  std::vector<InstanceBlock> blocks;
  for (const hostsim::HandlerBlock &block : read.file.handlerBlocks()) {
    blocks.push_back({block.item, block.slot, static_cast<int>(block.pluginLine + 1), block.lines});
  }
  InspectReport report = inspectScene(read.scene, blocks);
  // The terminal gets the text passed through printableLines(), while inspect.txt gets it as it
  // is.
  std::fputs(hostsim::printableLines(report.text).c_str(), stdout);
  std::printf("\n");
  hostsim::writeOutputFile(dir + "inspect.txt", report.text);

  SceneSession session(dir + "arm-follow.lws", options.module);
  BakePlan plan = planBake(session, sceneFrameRange(session.scene()));
  hostsim::OutputFile csvFile(dir + "arm-follow.csv");
  CsvBakeWriter csv(csvFile, plan);
  BakeSpool spool(plan, options.dir);
  // One run feeds both outputs, so the CSV and the baked scene come from the same evaluated
  // values.
  runBake(session, plan, {&csv, &spool});
  // Reached only when the bake did not throw; the CSV is not committed otherwise.
  csvFile.commit();

  // Without PNG output only the pictures are left out; the other files are still made, and the
  // closing list follows the same flag.
  bool png = hostsim::canRenderPng();
  if (png) {
    ItemId follower = session.findItem("Follower");
    playPanel(session, follower, kDemoPanelScript, "demo script", dir + "panel.png");
    FrameRange range = sceneFrameRange(session.scene());
    // Channels 0, 1 and 2 are X, Y and Z; the 3 in the next plot is H, the heading.
    plotDrivenItem(session, follower, {0, 1, 2}, range, {dir + "plot.png"});
    plotDrivenItem(session, follower, {3}, range, {dir + "plot-heading.png"});
  }
  // Takes the motion back from the spool the bake filled, so nothing is evaluated a second time.
  applyBake(session, plan, spool);
  hostsim::OutputFile baked(dir + "arm-follow-baked.lws");
  session.file().write(baked);
  baked.commit();

  std::printf("wrote:\n");
  wrote(dir + "arm-follow.lws", "the example scene");
  wrote(dir + "arm-follow.panel", "a panel script that builds its event list");
  wrote(dir + "inspect.txt", "the report above");
  wrote(dir + "arm-follow.csv", "the follower's final motion at every frame");
  wrote(dir + "arm-follow-baked.lws", "the scene with that motion keyed, no module needed");
  if (png) {
    wrote(dir + "panel.png", "the follower's settings panel");
    wrote(dir + "plot.png", "the follower's position beside the bone's");
    wrote(dir + "plot-heading.png", "the follower's heading beside the bone's X");
  } else {
    std::printf("  (no PNG files: this build has no PNG output)\n");
  }
}

}  // namespace

void addDemoCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "demo", "Run the built-in example end to end: inspect, bake, CSV, panel and plot pictures");
  // Shared so that the options outlive this function: they are filled and used only once the
  // command line is parsed.
  auto options = std::make_shared<DemoOptions>();
  cmd->add_option("--dir", options->dir, "folder to write into (default: vestrow-demo)")
      ->type_name("DIR");
  addModuleOption(*cmd, options->module);
  cmd->callback([options] { runDemo(*options); });
}

}  // namespace tools
