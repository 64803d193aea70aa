// The sub-commands of vestrow-host; each adds itself to the parser and runs
// when chosen. Errors leave as faults (hostsim/diagnostics.h), a CommandError
// for those the command finds itself: one line, status 1; a command line that
// makes no sense leaves as UsageError: one line, status 2.
#pragma once

#include <string>

#include "hostsim/diagnostics.h"

namespace CLI {
class App;
}

namespace tools {

struct CommandError : hostsim::Fault {
  using hostsim::Fault::Fault;
};

// The command line itself is at fault: an option's text, options that do not go together.
struct UsageError : CommandError {
  using CommandError::CommandError;
};

// Ends the command with `status` and no message (its output said it all).
struct CommandExit {
  int status;
};

// Which commands which build has, for --help.
extern const char *const kBuildsNote;

void addServersCommand(CLI::App &app);
void addPanelCommand(CLI::App &app);
void addBakeCommand(CLI::App &app);
void addItemsCommand(CLI::App &app);
void addInspectCommand(CLI::App &app);
void addPlotCommand(CLI::App &app);
void addDemoCommand(CLI::App &app);
void addExportCommand(CLI::App &app);
void addViewCommand(CLI::App &app);
void addValidateCommand(CLI::App &app);
// The native tool's alone: it serves a page over HTTP.
void addStudioCommand(CLI::App &app);
// `help [COMMAND]` and `completion SHELL`, from the commands added before them.
void addHelpCommand(CLI::App &app);
void addCompletionCommand(CLI::App &app);

// `vestrow-host --version [--module FILE]`, and the check that anything else
// names a sub-command. `options` must outlive the parse.
struct VersionOptions {
  bool asked = false;
  std::string module;
};
void addVersionOptions(CLI::App &app, VersionOptions &options);
// The tool's version, then the module's description: the module named, else the
// one beside the program when there is one. Throws CommandError when a module
// named does not load.
void printVersion(const VersionOptions &options);

}  // namespace tools
