// `vestrow-host help [COMMAND]`: the same text as --help, as git and go give it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "tools/command_suggestions.h"
#include "tools/commands.h"

namespace tools {

void addHelpCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand("help", "Show the help of the tool, or of one command");
  auto name = std::make_shared<std::string>();
  cmd->add_option("COMMAND", *name, "the command to explain")->type_name("COMMAND");
  cmd->callback([&app, name] {
    if (name->empty()) {
      // The tool's own help, not that of the command chosen, which is this one.
      std::fputs(
          app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal).c_str(),
          stdout);
      throw CommandExit{0};
    }
    const CLI::App *command = visibleCommand(app, *name);
    // A command of the other build says where it is, as running it does.
    for (const CLI::App *other : app.get_subcommands([](const CLI::App *) { return true; })) {
      if (!command && other->get_name() == *name) {
        throw CommandError(*name + " " + other->get_description());
      }
    }
    if (!command) {
      throw UsageError("no command named " + *name + commandSuggestion(app, *name));
    }
    std::fputs(command->help(app.get_name()).c_str(), stdout);
    throw CommandExit{0};
  });
}

}  // namespace tools
