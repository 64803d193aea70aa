// `vestrow-host servers MODULE`: what a module file offers the host.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/link/module_loader.h"
#include "hostsim/text/printable.h"
#include "tools/command_options.h"
#include "tools/commands.h"

namespace tools {

namespace {

// The casts match each value to its printf format. The sync word is padded to eight hex digits, so
// 1 would print as 0x00000001.
void printServers(const std::string &path) {
  auto module = hostsim::LoadedModule::open(path);
  const ModuleDescriptor &d = module->descriptor();
  std::printf("module %s\n", hostsim::printable(path).c_str());
  std::printf("  sync word       0x%08x\n", static_cast<unsigned>(d.syncWord));
  std::printf("  system version  %u\n", static_cast<unsigned>(d.systemVersion));
  std::printf("  machine type    0x%x\n", static_cast<unsigned>(d.machineType));
  std::printf("  startup result  %d\n", static_cast<int>(module->startupResult()));
  std::printf("servers (%zu)\n", module->servers().size());
  for (const hostsim::ServerInfo &server : module->servers()) {
    // Class names are padded to 22 columns; a longer one is not cut but pushes its server name to
    // the right.
    std::printf("  %-22s %s\n", server.className.c_str(), server.serverName.c_str());
  }
}

}  // namespace

void addServersCommand(CLI::App &app) {
  CLI::App *cmd =
      app.add_subcommand("servers", "Load a module file and list its descriptor and servers");
  auto path = std::make_shared<std::string>();
  // The shared helper leaves MODULE optional, so it is made required here. The parser writes into
  // the string the callback then reads, and the shared pointer keeps it alive between the two.
  addModuleArgument(*cmd, *path)->required();
  cmd->callback([path] { printServers(*path); });
}

}  // namespace tools
