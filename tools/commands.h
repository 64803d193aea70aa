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

void addServersCommand(CLI::App &app);
void addPanelCommand(CLI::App &app);

}  // namespace tools
