/*
 * Binds arguments that several commands share to strings and flags the caller owns. The parser
 * writes through those references, so the storage has to live until the parse is over. An option
 * left out leaves its variable as the caller set it, which is why an empty string can stand for
 * "not given" in the commands.
 */
#include "tools/command_options.h"

#include <CLI/CLI.hpp>

namespace tools {

void addSceneArgument(CLI::App &command, std::string &scene) {
  command.add_option("SCENE", scene, "scene file (\"-\": read it from standard input)")
      ->required()
      ->type_name("FILE");
}

// Left optional here and handed back, so that a command can tighten it: servers calls required()
// on the result.
CLI::Option *addModuleArgument(CLI::App &command, std::string &module) {
  return command.add_option("MODULE", module, "module file, such as build/native/vestrow.p")
      ->type_name("FILE");
}

void addModuleOption(CLI::App &command, std::string &module) {
  command.add_option("--module", module, "module file (default: vestrow.p beside this program)")
      ->type_name("FILE");
}

void addContentOption(CLI::App &command, std::string &content) {
  command
      .add_option("--content", content,
                  "the content folder object files are named from (default: the scene's folder)")
      ->type_name("DIR");
}

void addFramesOption(CLI::App &command, std::string &frames) {
  command.add_option("-f,--frames", frames,
                     "FIRST:LAST or FIRST:LAST:STEP, ends included (default: the scene's range)");
}

void addProgressFlag(CLI::App &command, bool &progress) {
  command.add_flag("--progress", progress,
                   "show progress on standard error even when it is not a terminal");
}

void addSceneOutOption(CLI::App &command, std::string &out, const std::string &what) {
  command.add_option("-o,--out", out, what)->type_name("FILE");
}

}  // namespace tools
