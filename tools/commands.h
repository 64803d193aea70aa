// The sub-commands of vestrow-host; each adds itself to the parser and runs
// when chosen. Errors leave as CommandError: one line, non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace tools {

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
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
void addInspectCommand(CLI::App &app);
void addPlotCommand(CLI::App &app);
void addDemoCommand(CLI::App &app);
void addExportCommand(CLI::App &app);
void addViewCommand(CLI::App &app);

}  // namespace tools
