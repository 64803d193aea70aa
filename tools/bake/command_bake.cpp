// `vestrow-host bake SCENE`: every driven item's final motion over a frame range,
// as CSV and as a scene that plays the same without the module.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "hostsim/io/file_version.h"
#include "hostsim/io/output_file.h"
#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_cost.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_scene.h"
#include "tools/bake/bake_summary.h"
#include "tools/bake/bake_workers.h"
#include "tools/bake/worker_process.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/report/inspect_report.h"

namespace tools {

namespace {

struct BakeOptions {
  std::string scene;
  std::string frames;
  std::string csv;
  std::string out;
  std::vector<std::string> items;
  std::string module;
  unsigned jobs = 0;  // 0: as many as the machine has cores
  bool progress = false;
  std::string summary;
};

// The items --items names, each once, in the order given.
std::vector<ItemId> namedItems(const SceneSession &session, const std::vector<std::string> &names) {
  std::vector<ItemId> items;
  for (const std::string &name : names) {
    ItemId id = session.findItem(name);
    if (std::find(items.begin(), items.end(), id) == items.end()) items.push_back(id);
  }
  return items;
}

// One worker per core, but none that would spend less than twice as long
// baking as starting: a worker reads the scene and loads the module as this
// process did (`startSeconds`), a bake in one process does about a million
// items x frames a second, and a first frame that finds many sources by name
// costs far more than a frame. Each worker started costs the machine its
// start: on a busy one, more workers than that slow the bake down.
unsigned defaultJobs(SceneSession &session, const BakePlan &plan, double startSeconds) {
  constexpr double kItemFramesPerSecond = 1e6;
  const double workPerJob = std::max(200000.0, 2 * startSeconds * kItemFramesPerSecond);
  double work = 0;
  for (double cost : bakeCosts(session, plan)) work += cost;
  double worth = std::max(1.0, std::floor(work / workPerJob));
  return static_cast<unsigned>(std::min<double>(availableCores(), worth));
}

// A scratch folder for the scene's keys: beside the scene written, which needs
// the room anyway, or the system's own for standard output and devices.
std::string spoolFolder(const hostsim::OutputFile &out) {
  if (!out.folder().empty()) return out.folder();
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::string(".") : folder.string();
}

void runBake(const BakeOptions &options) {
  // Without an output named, the CSV goes to standard output.
  std::string csvPath = options.csv.empty() && options.out.empty() ? "-" : options.csv;
  hostsim::refuseSharedOutputs(
      {{"--csv", csvPath}, {"--out", options.out}, {"--summary", options.summary}});
  BakeSummary summary{options.scene, csvPath, options.out, 0, {}};
  // Every warning of the bake, for the summary, shown as any other.
  std::unique_ptr<hostsim::WarningScope> listening;
  listening =
      std::make_unique<hostsim::WarningScope>([&summary, &listening](const hostsim::Warning &w) {
        summary.warnings.push_back(w);
        listening->passOn(w);
      });
  // A bake keeps the keys, not the lines: its workers read the file again,
  // and a baked scene is written from the file's text read again once the
  // keys are no more needed, so a file read twice must be a regular one.
  bool keysOnly = hostsim::regularFileVersion(options.scene).has_value();
  auto started = std::chrono::steady_clock::now();
  SceneSession session(options.scene, options.module,
                       keysOnly ? hostsim::TextKept::Settings : hostsim::TextKept::All);
  double startSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  BakePlan plan = planBake(session, range, namedItems(session, options.items));
  ProgressShown progress = progressFor(options.progress, csvPath == "-" || options.out == "-");
  // Workers evaluate and make the CSV's rows, started first so that they read
  // the scene and load the module while this process goes on; the scene's
  // text is made here, on a thread per job up to one per core.
  unsigned jobs = options.jobs > 0 ? options.jobs : defaultJobs(session, plan, startSeconds);
  unsigned textThreads = std::min(jobs, availableCores());
  BakeInWorkers bake(session, plan, jobs, {!options.out.empty(), !csvPath.empty()});
  // What the module passes over in silence is not baked in silence.
  for (hostsim::Warning &warning :
       blockWarnings(session.scene(), session.file(), session.serverName())) {
    hostsim::reportWarning(std::move(warning));
  }

  std::vector<BakeOutput *> outputs;
  std::unique_ptr<hostsim::OutputFile> csvFile, sceneFile;
  std::unique_ptr<CsvBakeWriter> csv;
  std::unique_ptr<BakeSpool> spool;
  if (!csvPath.empty()) {
    csvFile = std::make_unique<hostsim::OutputFile>(csvPath);
    csv = std::make_unique<CsvBakeWriter>(*csvFile, plan, bake.workers() > 0 ? 1 : textThreads);
  }
  if (!options.out.empty()) {
    sceneFile = std::make_unique<hostsim::OutputFile>(options.out);
    spool = std::make_unique<BakeSpool>(plan, spoolFolder(*sceneFile), progress);
    outputs.push_back(spool.get());
  }
  Activity baking("baking " + options.scene);
  bake.run(csv.get(), outputs, progress);
  if (spool) {
    session.retakeText();
    applyBake(session, plan, *spool);
    session.file().write(*sceneFile, textThreads);
    spool->written();
  }
  // Both in place only once both are made.
  if (csvFile) csvFile->commit();
  if (sceneFile) sceneFile->commit();
  if (!options.summary.empty()) {
    summary.workers = static_cast<unsigned>(bake.workers());
    hostsim::writeOutputFile(options.summary, bakeSummaryJson(session.scene(), plan, summary));
  }

  if (!reportsWork()) return;
  // What was done, out of the way of data on standard output.
  FILE *report = csvPath == "-" || options.out == "-" ? stderr : stdout;
  std::fprintf(report, "baked %zu item%s over frames %d to %d (%lld frame%s at %g fps)\n",
               plan.items.size(), plan.items.size() == 1 ? "" : "s", range.first, range.last,
               range.count(), range.count() == 1 ? "" : "s", plan.framesPerSecond);
  // A few names say which items; ten thousand would bury the rest.
  constexpr size_t kNamesShown = 20;
  for (size_t i = 0; i < plan.items.size() && i < kNamesShown; ++i) {
    std::fprintf(report, "  %s\n", hostsim::printable(plan.items[i].name).c_str());
  }
  if (plan.items.size() > kNamesShown) {
    std::fprintf(report, "  and %zu more\n", plan.items.size() - kNamesShown);
  }
  if (csvFile && csvPath != "-") {
    std::fprintf(report, "wrote %s\n", hostsim::printable(csvPath).c_str());
  }
  if (sceneFile && options.out != "-") {
    std::fprintf(report, "wrote %s (the module's blocks removed from the baked items)\n",
                 hostsim::printable(options.out).c_str());
  }
}

}  // namespace

void addBakeCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "bake", "Evaluate every item the module drives over a frame range; write CSV or keys");
  auto options = std::make_shared<BakeOptions>();
  addSceneArgument(*cmd, options->scene);
  addFramesOption(*cmd, options->frames);
  cmd->add_option("--csv", options->csv,
                  "write one row per frame and driven item (\"-\": standard output, the default "
                  "when neither --csv nor --out is given)")
      ->type_name("FILE");
  addSceneOutOption(*cmd, options->out,
                    "write the scene with the driven items' motion keyed at every frame and the "
                    "module's blocks removed");
  cmd->add_option("--items", options->items,
                  "NAME,... the items to bake, driven or not, by name or hex id (default: those "
                  "Vestrow drives)")
      ->delimiter(',');
  addModuleOption(*cmd, options->module);
  cmd->add_option("-j,--jobs", options->jobs,
                  "N worker processes share the items, each loading the module (default: one "
                  "per core, fewer for a small bake); 1 bakes in this process alone")
      ->check(CLI::Range(1u, kMostBakeJobs));
  addProgressFlag(*cmd, options->progress);
  cmd->add_option("--summary", options->summary,
                  "write what the bake did as JSON: the items, frames, outputs and warnings "
                  "(docs/json.md)")
      ->type_name("FILE");
  cmd->callback([options] { runBake(*options); });
}

}  // namespace tools
