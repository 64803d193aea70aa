// Shell completion for vestrow-host, made from its command tree, so that it
// names every command and option the parser knows and no other.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tools {

// What a word of the command line may be, for the shell to offer.
enum class CompletionValue {
  None,     // a flag
  File,     // a file name (the option's type is FILE)
  Folder,   // a folder name (DIR)
  Command,  // a command's name (COMMAND)
  Words,    // one of `words` (a type such as "bash|zsh|fish")
  Other,    // anything: nothing to offer
};

struct CompletionOption {
  std::vector<std::string> names;  // "-f", "--frames"; empty for an argument
  std::string help;
  CompletionValue value = CompletionValue::None;
  std::vector<std::string> words;
};

struct CompletionCommand {
  std::string name;  // "" for the tool itself
  std::string help;
  std::vector<CompletionOption> options;
  std::vector<CompletionOption> arguments;  // in their order
};

// The tool and each command --help lists.
std::vector<CompletionCommand> completionTree(const CLI::App &app);

// The script for `shell` ("bash", "zsh" or "fish"); throws UsageError for another.
std::string completionScript(const std::vector<CompletionCommand> &tree, const std::string &shell);

}  // namespace tools
