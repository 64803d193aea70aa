// `vestrow-host --version [--module FILE]`: which tool this is, and which
// module it runs, in the module's own words.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "hostsim/link/module_loader.h"
#include "hostsim/stand_in_host.h"
#include "hostsim/text/printable.h"
#include "tools/command_suggestions.h"
#include "tools/commands.h"

namespace tools {

namespace {

// The description the module's motion handler gives the host.
std::string moduleDescription(const std::string &path) {
  // Declared before the host, so the host is destroyed first, while the module it activated is
  // still there.
  std::unique_ptr<hostsim::LoadedModule> module = hostsim::LoadedModule::open(path);
  hostsim::Host host;
  int32_t result = host.activateHandler(*module);
  if (result != ACTIVATE_OK || !host.handler().description) {
    throw CommandError(path + ": the motion handler did not activate (result " +
                       std::to_string(result) + ")");
  }
  // The text belongs to the module; returning a std::string copies it before host and module go. A
  // null description becomes an empty one.
  const char *text = host.handler().description();
  return text ? text : "";
}

}  // namespace

void addVersionOptions(CLI::App &app, VersionOptions &options) {
  app.add_flag("--version", options.asked,
               "print the tool's version and the description of the module it runs");
  app.add_option("--module", options.module,
                 "with --version: the module file (default: vestrow.p beside this program)")
      ->type_name("FILE");
  // Runs once the line is parsed, before any sub-command does its work.
  app.parse_complete_callback([&app, &options] {
    bool command = !app.get_subcommands().empty();
    // Tested first, so --version works without a sub-command; the CommandExit thrown after
    // printing ends the parse with status 0.
    if (options.asked) {
      if (command) throw UsageError("--version takes no sub-command");
      printVersion(options);
      throw CommandExit{0};
    }
    // Reached only without --version. "vestrow-host --module x.p bake" stops here, rather than
    // having its module silently ignored.
    if (!options.module.empty()) {
      throw UsageError("--module goes after the sub-command (or with --version)");
    }
    // The parser itself accepts a line with no sub-command, for the sake of --version, so the
    // missing one is caught here and the visible commands are listed.
    if (!command) {
      std::string names;
      for (const CLI::App *sub : visibleCommands(app)) {
        names += (names.empty() ? "" : ", ") + sub->get_name();
      }
      throw UsageError("a sub-command is required: " + names);
    }
  });
}

void printVersion(const VersionOptions &options) {
  // Printed before the module is touched, so the tool's version appears even when loading then
  // fails.
  std::printf("vestrow-host %s\n", VESTROW_VERSION);
  std::string path = options.module;
  if (path.empty()) {
    path = hostsim::moduleBesideExecutable();
    std::error_code error;
    // Only the default module may be absent; one named with --module goes straight to loading. The
    // error_code overload does not throw, and a failed check counts as absent.
    if (!std::filesystem::exists(path, error)) {
      std::printf("module: none beside the program (%s)\n", hostsim::printable(path).c_str());
      return;
    }
  }
  std::string description = moduleDescription(path);
  std::printf("module %s: %s\n", hostsim::printable(path).c_str(),
              hostsim::printable(description).c_str());
}

}  // namespace tools
