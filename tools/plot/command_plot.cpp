// `vestrow-host plot SCENE --item NAME --out FILE`: an item's channels as the
// module drives them, beside the source channels that drive them, as PNG, SVG
// or PDF.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/panel/panel_render.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/plot/channel_plot.h"

namespace tools {

namespace {

// The options as typed; an empty text means the option was not given.
struct PlotOptions {
  std::string scene;
  std::string item;
  std::string channels;
  std::string frames;
  std::string out;
  std::string png;
  std::string size;
  std::string module;
  bool progress = false;
};

// The picture the options name: --out by its ending, or --png.
PlotPicture pictureOf(const PlotOptions &options) {
  // Exactly one of the two names is accepted, so the choices below can test --out alone.
  if (options.out.empty() && options.png.empty()) {
    throw UsageError("name the picture with --out FILE (.png, .svg or .pdf)");
  }
  if (!options.out.empty() && !options.png.empty()) {
    throw UsageError("--out and --png both name the picture: give one");
  }
  PlotPicture picture;
  picture.path = options.out.empty() ? options.png : options.out;
  // The ending counts for --out only: "a.svg" is written as SVG with --out but as PNG with --png.
  picture.format = options.out.empty() ? ChartFormat::Png : chartFormatFor(options.out);
  // Without --size the picture keeps its default of 1100 by 620.
  if (!options.size.empty()) parsePictureSize(options.size, picture);
  return picture;
}

void runPlot(const PlotOptions &options) {
  // Runs before the scene is opened, so a bad ending or size is refused without loading anything.
  PlotPicture picture = pictureOf(options);
  // This one check stands for SVG and PDF too, as all three are drawn by cairo.
  if (!hostsim::canRenderPng()) {
    throw CommandError("pictures are not available in this build (it has no cairo)");
  }
  SceneSession session(options.scene, options.module, hostsim::TextKept::Settings);
  ItemId target = session.findItem(options.item);
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  std::vector<int> channels;
  // Left empty, the list tells the plot to choose the channels itself.
  if (!options.channels.empty()) channels = parseChannels(options.channels);
  Activity plotting("plotting " + options.scene);
  // The picture then fills standard output, so the progress display is told of it and the summary
  // goes to standard error.
  bool toStandardOutput = picture.path == "-";
  std::string summary = plotDrivenItem(session, target, channels, range, picture,
                                       progressFor(options.progress, toStandardOutput));
  // The picture is already written at this point; only the closing message is held back.
  if (!reportsWork()) return;
  // Out of the picture's way when it goes to standard output.
  std::fprintf(toStandardOutput ? stderr : stdout, "wrote %s (%s)\n",
               hostsim::printable(picture.path).c_str(), hostsim::printable(summary).c_str());
}

}  // namespace

void addPlotCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "plot",
      "Draw an item's driven channels and their source channels over frames, with its "
      "events' frames as bands, as PNG, SVG or PDF");
  // The callback runs during parsing, after this function has returned. The options are therefore
  // shared, and the lambda's copy of the pointer keeps alive the fields that the parser fills.
  auto options = std::make_shared<PlotOptions>();
  addSceneArgument(*cmd, options->scene);
  cmd->add_option("--item", options->item, "the driven item, by name or hex id")->required();
  cmd->add_option("--channels", options->channels,
                  "target channels, such as X,Y,Z or H (default: those the events drive)");
  addFramesOption(*cmd, options->frames);
  // Neither --out nor --png is marked required, since either will do; pictureOf() checks the pair.
  cmd->add_option("--out", options->out,
                  "the picture to write: PNG, SVG or PDF by its ending (\"-\": PNG on standard "
                  "output)")
      ->type_name("FILE");
  cmd->add_option("--png", options->png, "the picture to write as PNG, whatever its name")
      ->type_name("FILE");
  cmd->add_option("--size", options->size, "WIDTHxHEIGHT in pixels (default 1100x620)");
  addModuleOption(*cmd, options->module);
  addProgressFlag(*cmd, options->progress);
  cmd->callback([options] { runPlot(*options); });
}

}  // namespace tools
