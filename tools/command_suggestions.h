// "Did you mean": for a command or an option the parser did not know, the
// closest names the tool has.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tools {

// The commands --help lists (not those a build lacks, nor the worker's).
std::vector<const CLI::App *> visibleCommands(const CLI::App &app);
// The visible command named `name`, else null.
const CLI::App *visibleCommand(const CLI::App &app, const std::string &name);

// "; did you mean bake?" for a name close to a command's, else "".
std::string commandSuggestion(const CLI::App &app, const std::string &name);
// What to add to the parser's "not expected" line for the arguments `command`
// (the deepest command parsed) left over: the closest command for a word at the
// top, the closest option of the command for an option.
std::string extrasSuggestion(const CLI::App &command, const std::vector<std::string> &extras);

}  // namespace tools
