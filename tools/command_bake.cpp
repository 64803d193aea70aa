// `vestrow-host bake SCENE`: every driven item's final motion over a frame range,
// as CSV and as a scene that plays the same without the module.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "tools/atomic_output.h"
#include "tools/bake.h"
#include "tools/commands.h"
#include "tools/inspect_report.h"

namespace tools {

namespace {

struct BakeOptions {
  std::string scene;
  std::string frames;
  std::string csv;
  std::string out;
  std::string module;
};

// The whole range is baked before anything is written, so a bake that throws leaves neither output
// behind. An empty path means that output was not asked for; with both empty the bake still runs
// and lists its items, then says nothing was written.
void runBake(const BakeOptions &options) {
  SceneSession session(options.scene, options.module);
  // What the module passes over in silence is not baked in silence.
  for (const std::string &warning :
       blockWarnings(session.scene(), session.file(), session.serverName())) {
    // Warnings go to stderr, apart from the summary on stdout.
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  }
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  BakeResult result = bakeScene(session, range);
  if (!options.csv.empty()) writeFileAtomically(options.csv, bakeCsv(result));
  if (!options.out.empty()) {
    // Changes the session's own scene file, so it has to come before that file is written out. The
    // CSV does not depend on it, being made from the result.
    applyBake(session, result);
    writeFileAtomically(options.out, session.file().write());
  }
  std::printf("baked %zu item%s over frames %d to %d (%lld frames at %g fps)\n",
              result.items.size(), result.items.size() == 1 ? "" : "s", range.first, range.last,
              range.count(), result.framesPerSecond);
  for (const BakedItem &item : result.items) std::printf("  %s\n", item.name.c_str());
  if (!options.csv.empty()) std::printf("wrote %s\n", options.csv.c_str());
  if (!options.out.empty()) {
    std::printf("wrote %s (the module's blocks removed from the baked items)\n",
                options.out.c_str());
  }
  if (options.csv.empty() && options.out.empty()) {
    std::printf("nothing written: give --csv FILE and/or --out SCENE\n");
  }
}

}  // namespace

void addBakeCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "bake", "Evaluate every item the module drives over a frame range; write CSV or keys");
  // Shared because the parser fills these fields, and the callback reads them, after this function
  // has returned; the callback's copy of the pointer keeps them alive until then. A local struct
  // would be gone by that time.
  auto options = std::make_shared<BakeOptions>();
  cmd->add_option("SCENE", options->scene, "scene file")->required();
  cmd->add_option("--frames", options->frames,
                  "FIRST:LAST or FIRST:LAST:STEP, ends included (default: the scene's range)");
  cmd->add_option("--csv", options->csv, "write one row per frame and driven item");
  cmd->add_option("--out", options->out,
                  "write the scene with the driven items' motion keyed at every frame and the "
                  "module's blocks removed");
  cmd->add_option("--module", options->module,
                  "module file (default: vestrow.p beside this program)");
  cmd->callback([options] { runBake(*options); });
}

}  // namespace tools
