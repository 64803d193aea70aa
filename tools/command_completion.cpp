// `vestrow-host completion bash|zsh|fish`: the shell's completion script, made
// from the commands this build has.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "tools/commands.h"
#include "tools/shell_completion.h"

namespace tools {

void addCompletionCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "completion", "Print the shell's completion script for vestrow-host: bash, zsh or fish");
  // Shared with the callback, which runs after this function returns.
  auto shell = std::make_shared<std::string>();
  cmd->add_option("SHELL", *shell, "bash, zsh or fish")->required()->type_name("bash|zsh|fish");
  cmd->footer(
      "bash: source <(vestrow-host completion bash); zsh: vestrow-host completion zsh > "
      "\"${fpath[1]}/_vestrow-host\"; fish: vestrow-host completion fish > "
      "~/.config/fish/completions/vestrow-host.fish");
  // The command tree is read when the command runs, not here, so subcommands registered after this
  // one are included. The app is held by reference and must outlive the parse.
  cmd->callback(
      [&app, shell] { std::fputs(completionScript(completionTree(app), *shell).c_str(), stdout); });
}

}  // namespace tools
