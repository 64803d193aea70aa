// Every failure ends as one line on standard error: a usage error (an unknown
// option, a missing argument) with status 2, any other error (a fault, from
// the command or the stand-in host below it) with status 1. Whatever the line
// echoes of files and arguments is escaped. A module that breaks the host
// interface does not stop the command: each violation is a warning, and the
// warnings of the command go through one digest that sums up long runs of one
// kind (-v lists them all, -q none).
#include "tools/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/bake/bake_workers.h"
#include "tools/command_suggestions.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/validate/case_process.h"
#include "tools/warning_digest.h"

namespace tools {

namespace {

// How the command ended: its status, and the one line that says why it failed.
struct Outcome {
  int status = 0;
  std::string message;
};

Outcome fail(int status, const std::string &message) {
  return {status, message};
}

void printFailure(const std::string &message) {
  std::fprintf(stderr, "%s %s\n", coloured(stderr, Colour::Error, "vestrow-host:").c_str(),
               hostsim::printable(message).c_str());
}

// The command line as a user named it, for the help hint: "vestrow-host bake".
std::string commandName(const CLI::App &app) {
  std::string name = app.get_name();
  for (const CLI::App *sub : app.get_subcommands()) name += " " + sub->get_name();
  return name;
}

// The deepest command the parser reached.
const CLI::App &deepestCommand(const CLI::App &app) {
  const CLI::App *command = &app;
  while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
  return *command;
}

Outcome usageError(const CLI::App &app, const std::string &why) {
  // The parser's sentences start with a capital; a name such as SCENE keeps its case.
  std::string message = why;
  if (message.size() > 1 && std::islower(static_cast<unsigned char>(message[1]))) {
    message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  }
  return fail(2, message + " (see " + commandName(app) + " --help)");
}

// -q and -v, on the tool and on every command, so that they go anywhere on the line.
struct VerbosityFlags {
  bool quiet = false;
  bool verbose = false;
};

// What -q and -v ask for, before or after the command: counted as the parser
// meets them, since the tool's own options take their values only after the
// command's are done.
Verbosity chosenVerbosity(const CLI::App &app, const CLI::App &command) {
  auto given = [&](const char *name) { return app.count(name) + command.count(name) > 0; };
  return given("--quiet")     ? Verbosity::Quiet
         : given("--verbose") ? Verbosity::Verbose
                              : Verbosity::Normal;
}

void addVerbosityFlags(CLI::App &command, VerbosityFlags &flags) {
  command.add_flag("-q,--quiet", flags.quiet,
                   "print errors alone: no warnings, progress or report");
  command.add_flag("-v,--verbose", flags.verbose,
                   "list every warning, not the first few of a kind");
}

// A command the other build has: hidden from --help, and saying where it is.
[[maybe_unused]] void addCommandOfTheOtherBuild(CLI::App &app, const std::string &name,
                                                const std::string &why) {
  CLI::App *cmd = app.add_subcommand(name, why);
  cmd->group("");
  cmd->allow_extras();
  cmd->callback([name, why] { throw CommandError(name + " " + why); });
}

Outcome runParsed(CLI::App &app, int argc, const char *const *argv) {
  try {
    // A worker of bake --jobs, which no user starts: not a sub-command.
    if (argc == 2 && std::strcmp(argv[1], kBakeWorkerCommand) == 0) return {runBakeWorker(), {}};
    // A case process of validate, the same.
    if (argc > 1 && std::strcmp(argv[1], validate::kValidateCaseCommand) == 0) {
      return {validate::runCaseWorker(argc, argv), {}};
    }
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return {app.exit(e), {}};
  } catch (const CLI::CallForAllHelp &e) {
    return {app.exit(e), {}};
  } catch (const CLI::ExtrasError &e) {
    const CLI::App &command = deepestCommand(app);
    return usageError(app, e.what() + extrasSuggestion(command, command.remaining()));
  } catch (const CLI::ParseError &e) {
    return usageError(app, e.what());
  } catch (const CommandExit &e) {
    return {e.status, {}};
  } catch (const UsageError &e) {
    return usageError(app, e.what());
  } catch (const std::bad_alloc &) {
    std::string doing = Activity::interrupted();
    if (doing.empty() && !app.get_subcommands().empty()) {
      doing = "running " + commandName(app);
    }
    return fail(1, doing.empty() ? "out of memory" : "out of memory while " + doing);
  } catch (const std::exception &e) {
    return fail(1, e.what());
  }
  return {};
}

void addCommands(CLI::App &app) {
  addServersCommand(app);
  addItemsCommand(app);
  addInspectCommand(app);
  addBakeCommand(app);
#ifdef _WIN32
  // Charts need cairo, which the Windows build leaves out.
  addCommandOfTheOtherBuild(app, "plot", "draws pictures, which need the Linux build");
#else
  addPlotCommand(app);
#endif
  addPanelCommand(app);
  addDemoCommand(app);
  addExportCommand(app);
  addViewCommand(app);
  addValidateCommand(app);
#ifdef VESTROW_HAVE_STUDIO
  addStudioCommand(app);
#else
  addCommandOfTheOtherBuild(app, "studio", "needs the Linux build: it serves a page over HTTP");
#endif
  addHelpCommand(app);
  addCompletionCommand(app);
}

}  // namespace

int runCommandLine(int argc, const char *const *argv) {
  CLI::App app{"vestrow-host: runs the Vestrow motion module outside the animation host"};
  app.name("vestrow-host");
  // Inherited by every sub-command: on Windows too, "/scenes/a.lws" is a path.
  app.allow_windows_style_options(false);
  app.require_subcommand(0, 1);
  app.footer(kBuildsNote);
  // Every command's help in one text: the man page is made from it.
  app.set_help_all_flag("--help-all", "print the help of the tool and of every command");
  VersionOptions version;
  addVersionOptions(app, version);
  addCommands(app);
  VerbosityFlags verbosity;
  addVerbosityFlags(app, verbosity);
  for (CLI::App *command : app.get_subcommands([](CLI::App *) { return true; })) {
    addVerbosityFlags(*command, verbosity);
  }
  // Each command's verbosity is known before it runs.
  for (CLI::App *command : app.get_subcommands([](CLI::App *) { return true; })) {
    command->parse_complete_callback(
        [&app, command] { setVerbosity(chosenVerbosity(app, *command)); });
  }
  Activity::clear();
  setVerbosity(Verbosity::Normal);
  WarningDigest warnings;
  Outcome outcome = runParsed(app, argc, argv);
  // The summary of the warnings before the error, which stays the last line.
  warnings.summarise();
  if (!outcome.message.empty()) printFailure(outcome.message);
  return outcome.status;
}

}  // namespace tools
