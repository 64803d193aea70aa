// `vestrow-host plot SCENE --item NAME --png FILE`: an item's channels as the
// module drives them, beside the source channels that drive them.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/panel/panel_render.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/channel_plot.h"
#include "tools/commands.h"

namespace tools {

namespace {

// The parser insists on scene, item and png; the other strings may stay empty, which asks for the
// default described in the help.
struct PlotOptions {
  std::string scene;
  std::string item;
  std::string channels;
  std::string frames;
  std::string png;
  std::string module;
  bool progress = false;
};

void runPlot(const PlotOptions &options) {
  // Checked before the session is made, so that no scene or module is loaded for a picture this
  // build cannot draw.
  if (!hostsim::canRenderPng()) {
    throw CommandError("PNG output is not available in this build (it has no cairo)");
  }
  SceneSession session(options.scene, options.module);
  ItemId target = session.findItem(options.item);
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  // An empty list is passed on when no channels were named, which leaves the choice to
  // plotDrivenItem.
  std::vector<int> channels;
  if (!options.channels.empty()) channels = parseChannels(options.channels);
  // Names the work under way, so that running out of memory can be reported as "out of memory
  // while plotting" and the scene.
  Activity plotting("plotting " + options.scene);
  // With "-" the picture itself takes standard output, so progressFor is told of it, and the
  // closing line moves to standard error.
  std::string summary = plotDrivenItem(session, target, channels, range, options.png,
                                       progressFor(options.progress, options.png == "-"));
  // Out of the picture's way when it goes to standard output.
  std::fprintf(options.png == "-" ? stderr : stdout, "wrote %s (%s)\n",
               hostsim::printable(options.png).c_str(), hostsim::printable(summary).c_str());
}

}  // namespace

void addPlotCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "plot", "Draw an item's driven channels and their source channels over frames as PNG");
  auto options = std::make_shared<PlotOptions>();
  cmd->add_option("SCENE", options->scene, "scene file")->required();
  cmd->add_option("--item", options->item, "the driven item, by name or hex id")->required();
  cmd->add_option("--channels", options->channels,
                  "target channels, such as X,Y,Z or H (default: those the events drive)");
  cmd->add_option("--frames", options->frames,
                  "FIRST:LAST or FIRST:LAST:STEP (default: the scene's range)");
  cmd->add_option("--png", options->png, "the picture to write (\"-\": standard output)")
      ->required();
  cmd->add_option("--module", options->module,
                  "module file (default: vestrow.p beside this program)");
  cmd->add_flag("--progress", options->progress,
                "show progress on standard error even when it is not a terminal");
  // Holding the pointer by value keeps the options alive until the parser runs the command.
  cmd->callback([options] { runPlot(*options); });
}

}  // namespace tools
