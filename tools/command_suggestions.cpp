/*
 * Turns a mistyped command or option into a hint for the error line. The names on offer are
 * gathered from the parser, ranked by closestNames and worded as a question, with an empty string
 * when nothing is near. Commands with an empty group are left out throughout, so a hint does not
 * lead to a hidden one.
 */
#include "tools/command_suggestions.h"

#include <CLI/CLI.hpp>

#include "tools/report/inspect_report.h"

namespace tools {

namespace {

constexpr size_t kMostSuggested = 1;  // the closest; more only guess

// Three names a, b, c give "; did you mean a, b or c?": only the last is joined with "or".
std::string didYouMean(const std::vector<std::string> &names) {
  if (names.empty()) return "";
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text + "?";
}

// Long option names without their "--", which would make any two look alike.
std::vector<std::string> optionNames(const CLI::App &command) {
  std::vector<std::string> names;
  for (const CLI::Option *option : command.get_options()) {
    for (const std::string &name : option->get_lnames()) names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<const CLI::App *> visibleCommands(const CLI::App &app) {
  return app.get_subcommands([](const CLI::App *sub) { return !sub->get_group().empty(); });
}

const CLI::App *visibleCommand(const CLI::App &app, const std::string &name) {
  for (const CLI::App *sub : visibleCommands(app)) {
    if (sub->get_name() == name) return sub;
  }
  return nullptr;
}

std::string commandSuggestion(const CLI::App &app, const std::string &name) {
  std::vector<std::string> names;
  for (const CLI::App *sub : visibleCommands(app)) names.push_back(sub->get_name());
  return didYouMean(closestNames(name, names, kMostSuggested));
}

std::string extrasSuggestion(const CLI::App &command, const std::vector<std::string> &extras) {
  for (const std::string &extra : extras) {
    if (extra.size() > 2 && extra.compare(0, 2, "--") == 0) {
      // "--frame=1:5" has its "=" at 7, so 5 characters from index 2 give "frame". Without "=" the
      // length is huge and substr stops at the end.
      std::string name = extra.substr(2, extra.find('=') - 2);
      std::vector<std::string> near = closestNames(name, optionNames(command), kMostSuggested);
      for (std::string &option : near) option = "--" + option;
      if (!near.empty()) return didYouMean(near);
    } else if (!command.get_parent() && !extra.empty() && extra[0] != '-') {
      // Only the top command has no parent, and there the first plain word settles the answer,
      // even when nothing is close.
      return commandSuggestion(command, extra);
    }
  }
  return "";
}

}  // namespace tools
