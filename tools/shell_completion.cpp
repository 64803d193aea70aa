/*
 * Turns the parser's commands and options into plain records, then prints those records as a
 * completion script for one of three shells. completionTree() does the first half and puts the
 * tool itself first, under an empty name; completionScript() does the second through one writer
 * per shell. The writers tell the tool's own entry from a command by that empty name alone, and
 * share the helpers that join and quote words.
 */
#include "tools/shell_completion.h"

#include <CLI/CLI.hpp>

#include "tools/command_suggestions.h"
#include "tools/commands.h"

namespace tools {

namespace {

// The kind of value comes from the option's type name, so changing that name in the parser changes
// what the shells offer. Flags are settled first, by taking no values. A type such as
// "bash|zsh|fish" is cut at the bars into three words, and a type that fits no case becomes Other.
CompletionOption completionOption(const CLI::Option &option) {
  CompletionOption entry;
  for (const std::string &name : option.get_snames()) entry.names.push_back("-" + name);
  for (const std::string &name : option.get_lnames()) entry.names.push_back("--" + name);
  entry.help = option.get_description();
  const std::string type = option.get_type_name();
  if (option.get_expected_max() == 0) {  // a flag
    entry.value = CompletionValue::None;
  } else if (type == "FILE") {
    entry.value = CompletionValue::File;
  } else if (type == "DIR") {
    entry.value = CompletionValue::Folder;
  } else if (type == "COMMAND") {
    entry.value = CompletionValue::Command;
  } else if (type.find('|') != std::string::npos) {
    entry.value = CompletionValue::Words;
    entry.words = CLI::detail::split(type, '|');
  } else {
    entry.value = CompletionValue::Other;
  }
  return entry;
}

CompletionCommand completionCommand(const CLI::App &command, const std::string &name) {
  CompletionCommand entry{name, command.get_description(), {}, {}};
  for (const CLI::Option *option : command.get_options()) {
    if (option->get_group().empty()) continue;  // hidden
    // An option that has a name as well as a position goes with the options; only one with no name
    // at all is an argument.
    if (option->get_positional() && option->get_lnames().empty() && option->get_snames().empty()) {
      entry.arguments.push_back(completionOption(*option));
    } else {
      entry.options.push_back(completionOption(*option));
    }
  }
  return entry;
}

std::string joined(const std::vector<std::string> &words, const std::string &between = " ") {
  std::string text;
  for (const std::string &word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

std::vector<std::string> commandNames(const std::vector<CompletionCommand> &tree) {
  std::vector<std::string> names;
  for (const CompletionCommand &command : tree) {
    if (!command.name.empty()) names.push_back(command.name);
  }
  return names;
}

// Text inside single quotes of any of the three shells.
std::string singleQuoted(const std::string &text) {
  std::string out = "'";
  // A quote ends the string, adds an escaped quote and opens the string again: it's becomes
  // 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> namesTaking(const CompletionCommand &command, CompletionValue value) {
  std::vector<std::string> names;
  for (const CompletionOption &option : command.options) {
    if (option.value == value) names.insert(names.end(), option.names.begin(), option.names.end());
  }
  return names;
}

std::string bashWordsFor(const CompletionOption &argument,
                         const std::vector<CompletionCommand> &tree) {
  switch (argument.value) {
    case CompletionValue::File:
      return "COMPREPLY=($(compgen -f -- \"$cur\"))";
    case CompletionValue::Folder:
      return "COMPREPLY=($(compgen -d -- \"$cur\"))";
    case CompletionValue::Command:
      return "COMPREPLY=($(compgen -W " + singleQuoted(joined(commandNames(tree))) +
             " -- \"$cur\"))";
    case CompletionValue::Words:
      return "COMPREPLY=($(compgen -W " + singleQuoted(joined(argument.words)) + " -- \"$cur\"))";
    default:
      return ":";
  }
}

// The script takes the first word before the cursor that matches a command name as the command,
// loads that command's option lists, then tries its cases in order. The previous word is tested
// before the current one, so after an option that takes a file, a word starting with a dash is
// still completed as a file name. Arguments come last, when no earlier test has returned.
std::string bashScript(const std::vector<CompletionCommand> &tree) {
  std::string s = "# bash completion for vestrow-host; made by `vestrow-host completion bash`\n";
  s += "_vestrow_host() {\n";
  s += "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n";
  s += "  local command=\"\" i\n";
  s += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "    case \"${COMP_WORDS[i]}\" in\n";
  s += "      " + joined(commandNames(tree), "|") + ") command=\"${COMP_WORDS[i]}\"; break ;;\n";
  s += "    esac\n  done\n";
  s += "  local options=\"\" files=\"\" folders=\"\" values=\"\"\n";
  s += "  case \"$command\" in\n";
  for (const CompletionCommand &command : tree) {
    std::vector<std::string> names;
    for (const CompletionOption &option : command.options) {
      names.insert(names.end(), option.names.begin(), option.names.end());
    }
    // The tool's own branch has the pattern "", which matches when no command was found and
    // $command is still empty.
    s += "    " + (command.name.empty() ? std::string("\"\"") : command.name) + ")\n";
    s += "      options=" + singleQuoted(joined(names)) + "\n";
    s += "      files=" + singleQuoted(joined(namesTaking(command, CompletionValue::File))) + "\n";
    s += "      folders=" + singleQuoted(joined(namesTaking(command, CompletionValue::Folder))) +
         "\n";
    s += "      values=" + singleQuoted(joined(namesTaking(command, CompletionValue::Other))) +
         " ;;\n";
  }
  s += "  esac\n";
  // The spaces around the list and the word make this a match of whole words: " --out " is not
  // found in " --output ".
  s += "  case \" $files \" in *\" $prev \"*) COMPREPLY=($(compgen -f -- \"$cur\")); return ;; "
       "esac\n";
  s += "  case \" $folders \" in *\" $prev \"*) COMPREPLY=($(compgen -d -- \"$cur\")); return ;; "
       "esac\n";
  s += "  case \" $values \" in *\" $prev \"*) return ;; esac\n";
  s += "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")); return; "
       "fi\n";
  s += "  case \"$command\" in\n";
  s += "    \"\") COMPREPLY=($(compgen -W " + singleQuoted(joined(commandNames(tree))) +
       " -- \"$cur\")) ;;\n";
  for (const CompletionCommand &command : tree) {
    if (command.name.empty() || command.arguments.empty()) continue;
    s += "    " + command.name + ") " + bashWordsFor(command.arguments.front(), tree) + " ;;\n";
  }
  s += "  esac\n}\ncomplete -o filenames -F _vestrow_host vestrow-host\n";
  return s;
}

// An option of zsh's _arguments: '(-f --frames)'{-f,--frames}'[help]:value:action'.
std::string zshAction(const CompletionOption &option, const std::vector<CompletionCommand> &tree) {
  switch (option.value) {
    case CompletionValue::None:
      return "";
    case CompletionValue::File:
      return ":file:_files";
    case CompletionValue::Folder:
      return ":folder:_files -/";
    case CompletionValue::Command:
      return ":command:(" + joined(commandNames(tree)) + ")";
    case CompletionValue::Words:
      return ":value:(" + joined(option.words) + ")";
    default:
      // The action is a single space, which tells _arguments that a value is needed but that there
      // are no matches to offer.
      return ":value: ";
  }
}

// Brackets, colons and backslashes have a meaning in an _arguments spec, so each gets a backslash:
// "Time [s]" becomes "Time \[s\]".
std::string zshHelp(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string zshArguments(const CompletionCommand &command,
                         const std::vector<CompletionCommand> &tree) {
  std::string s = "_arguments -s";
  for (const CompletionOption &option : command.options) {
    std::string described = "[" + zshHelp(option.help) + "]" + zshAction(option, tree);
    if (option.names.size() == 1) {
      s += " \\\n      " + singleQuoted(option.names.front() + described);
    } else {
      // The names in parentheses stop zsh from offering the other spelling once one is given. The
      // braces stay outside the quotes so that the shell expands them, making one spec per
      // spelling.
      s += " \\\n      " + singleQuoted("(" + joined(option.names) + ")") + "{" +
           joined(option.names, ",") + "}" + singleQuoted(described);
    }
  }
  int position = 1;
  for (const CompletionOption &argument : command.arguments) {
    std::string action = zshAction(argument, tree);
    // The help text serves as the message here, so the action's own message is cut off:
    // ":file:_files" keeps ":_files", from its second colon on, which gives '1:help:_files'.
    // Searching from index 1 skips the first colon.
    s += " \\\n      " + singleQuoted(std::to_string(position++) + ":" + zshHelp(argument.help) +
                                      (action.empty() ? ": " : action.substr(action.find(':', 1))));
  }
  return s;
}

std::string zshScript(const std::vector<CompletionCommand> &tree) {
  // compinit reads the #compdef tag from the first line of the file, so nothing may be put before
  // it.
  std::string s = "#compdef vestrow-host\n";
  s += "# zsh completion for vestrow-host; made by `vestrow-host completion zsh`\n";
  s += "_vestrow_host() {\n  local -a commands\n  commands=(\n";
  for (const CompletionCommand &command : tree) {
    if (!command.name.empty()) s += "    " + singleQuoted(command.name + ":" + command.help) + "\n";
  }
  s += "  )\n";
  s += "  local i\n  for ((i = 2; i < CURRENT; i++)); do\n";
  s += "    case $words[i] in\n      " + joined(commandNames(tree), "|") + ")\n";
  // Drops the words before the command, so that _arguments counts from it: with i = 2 and CURRENT
  // = 4, one word goes, the command becomes words[1] and CURRENT becomes 3.
  s += "        shift $((i - 1)) words; (( CURRENT -= i - 1 ))\n";
  s += "        case $words[1] in\n";
  for (const CompletionCommand &command : tree) {
    if (command.name.empty()) continue;
    s += "          " + command.name + ") " + zshArguments(command, tree) + " ;;\n";
  }
  s += "        esac\n        return ;;\n    esac\n  done\n";
  // The tool's own arguments follow the script's loop, so they are reached only when no command
  // was found, since a match returns. Argument 1 is then the command's name.
  for (const CompletionCommand &command : tree) {
    if (!command.name.empty()) continue;
    s += "  " + zshArguments(command, tree) +
         " \\\n      '1:command:{_describe command commands}'\n";
  }
  s += "}\n_vestrow_host \"$@\"\n";
  return s;
}

// An argument has no names, so its line holds just the candidates for a plain word; an option's
// line ties them to its spellings. "--frames" becomes -l frames and "-f" becomes -s f.
std::string fishLine(const std::string &condition, const CompletionOption &option,
                     const std::vector<CompletionCommand> &tree) {
  std::string s = "complete -c vestrow-host -n " + singleQuoted(condition);
  for (const std::string &name : option.names) {
    bool longName = name.compare(0, 2, "--") == 0;
    s += (longName ? " -l " : " -s ") + name.substr(longName ? 2 : 1);
  }
  switch (option.value) {
    case CompletionValue::None:
      break;
    case CompletionValue::File:
      // -F brings back the file names that the script's opening -f line turns off for the tool.
      s += " -r -F";
      break;
    case CompletionValue::Folder:
      s += " -r -a '(__fish_complete_directories)'";
      break;
    case CompletionValue::Command:
      s += " -x -a " + singleQuoted(joined(commandNames(tree)));
      break;
    case CompletionValue::Words:
      s += " -x -a " + singleQuoted(joined(option.words));
      break;
    default:
      s += " -x";
      break;
  }
  return s + " -d " + singleQuoted(option.help) + "\n";
}

std::string fishScript(const std::vector<CompletionCommand> &tree) {
  std::string s = "# fish completion for vestrow-host; made by `vestrow-host completion fish`\n";
  s += "complete -c vestrow-host -f\n";
  const std::string names = joined(commandNames(tree));
  for (const CompletionCommand &command : tree) {
    // The tool's own options apply until a command name is seen; a command's apply once its name
    // is.
    std::string condition = command.name.empty() ? "not __fish_seen_subcommand_from " + names
                                                 : "__fish_seen_subcommand_from " + command.name;
    if (!command.name.empty()) {
      s += "complete -c vestrow-host -n " +
           singleQuoted("not __fish_seen_subcommand_from " + names) + " -a " + command.name +
           " -d " + singleQuoted(command.help) + "\n";
    }
    for (const CompletionOption &option : command.options) s += fishLine(condition, option, tree);
    for (const CompletionOption &argument : command.arguments) {
      if (argument.value != CompletionValue::None && argument.value != CompletionValue::Other) {
        s += fishLine(condition, argument, tree);
      }
    }
  }
  return s;
}

}  // namespace

// The tree is one level deep: subcommands of a command are not followed.
std::vector<CompletionCommand> completionTree(const CLI::App &app) {
  std::vector<CompletionCommand> tree{completionCommand(app, "")};
  for (const CLI::App *command : visibleCommands(app)) {
    tree.push_back(completionCommand(*command, command->get_name()));
  }
  return tree;
}

std::string completionScript(const std::vector<CompletionCommand> &tree, const std::string &shell) {
  if (shell == "bash") return bashScript(tree);
  if (shell == "zsh") return zshScript(tree);
  if (shell == "fish") return fishScript(tree);
  throw UsageError("no completion for the shell " + shell + ": bash, zsh or fish");
}

}  // namespace tools
