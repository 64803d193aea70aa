// `vestrow-host validate MODULE [--json] [--only CASE...] [--list] [--seed N]`:
// a module file run through the host's rules case by case, each case in a
// process of its own.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <random>

#include "hostsim/text/printable.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/validate/validation.h"

namespace tools {

namespace {

struct Options {
  std::string module;
  bool json = false;
  bool list = false;
  std::vector<std::string> only;
  // Left empty when --seed is absent, so that --seed 0 still counts as a chosen seed.
  std::optional<uint32_t> seed;
  double timeout = 60;
};

void runValidate(const Options &options) {
  if (options.list) {
    std::fputs(validate::caseList().c_str(), stdout);
    return;
  }
  // Tested after --list, which works without a module.
  if (options.module.empty()) throw UsageError("MODULE is required");
  validate::ValidateOptions run;
  run.module = options.module;
  run.only = options.only;
  run.seed = options.seed ? *options.seed : std::random_device{}();
  run.timeoutSeconds = options.timeout;
  validate::chosenCases(run.only);  // a wrong name stops the run before any case
  if (!options.json) {
    std::fputs(hostsim::printableLines(validate::reportHeading(run)).c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed so that the heading shows before the first case process starts, however long that
    // case takes.
    std::fflush(stdout);
  }
  // Results print one by one as the cases end; with --json the callback prints nothing and the
  // whole document is written after the last case.
  std::vector<validate::CaseResult> results =
      validate::runValidation(run, [&](const validate::CaseResult &result) {
        if (options.json) return;
        std::fputs(hostsim::printableLines(validate::reportLine(result)).c_str(), stdout);
        std::fflush(stdout);
      });
  const validate::Tally counted = validate::tally(results);
  std::fputs(
      (options.json ? validate::reportJson(run, results) : validate::summaryLine(counted)).c_str(),
      stdout);
  std::fflush(stdout);
  // Thrown once the report is out; skipped cases alone leave the command successful.
  if (counted.failed > 0) throw CommandExit{1};
}

}  // namespace

void addValidateCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "validate", "Run a module file through the host interface's rules, case by case");
  // The parser keeps references to these fields and fills them after this function has returned,
  // so the callback's copy of the shared pointer must keep them alive.
  auto options = std::make_shared<Options>();
  addModuleArgument(*cmd, options->module);
  cmd->add_flag("--json", options->json, "write the report as JSON (docs/json.md)");
  cmd->add_flag("--list", options->list, "list the cases, each with what it checks");
  // Without allow_extra_args(false) a vector option goes on taking words, and --only file mod.so
  // would read mod.so as a second case instead of the module.
  cmd->add_option("--only", options->only, "run only these cases (repeat, or CASE,CASE)")
      ->delimiter(',')
      ->allow_extra_args(false);
  cmd->add_option("--seed", options->seed, "the seed of the random parts; a run prints its own");
  cmd->add_option("--timeout", options->timeout, "seconds a case may take (default 60)")
      ->check(CLI::Range(0.1, 86400.0));
  cmd->callback([options] { runValidate(*options); });
}

}  // namespace tools
