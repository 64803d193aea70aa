// The options several commands share, declared once so that each reads the
// same in every command: its name, its short form and its help.
#pragma once

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

// SCENE, required: a scene file, or "-" for standard input.
void addSceneArgument(CLI::App &command, std::string &scene);
// MODULE: the module file a command is about (servers, validate).
CLI::Option *addModuleArgument(CLI::App &command, std::string &module);
// --module FILE: the module file to load instead of the one beside the program.
void addModuleOption(CLI::App &command, std::string &module);
// --content DIR: the folder object files are named from.
void addContentOption(CLI::App &command, std::string &content);
// -f, --frames FIRST:LAST[:STEP].
void addFramesOption(CLI::App &command, std::string &frames);
// --progress: progress on standard error even when it is not a terminal.
void addProgressFlag(CLI::App &command, bool &progress);
// -o, --out FILE: the scene a command writes; `what` says what it holds.
void addSceneOutOption(CLI::App &command, std::string &out, const std::string &what);

}  // namespace tools
