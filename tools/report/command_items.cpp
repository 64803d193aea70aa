// `vestrow-host items SCENE [--json]`: every item of a scene, with the names
// and ids the other commands take.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/files/scene_file.h"
#include "hostsim/files/stored_block.h"
#include "tools/activity.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/report/item_list.h"

namespace tools {

namespace {

struct ItemsOptions {
  std::string scene;
  bool json = false;
};

// The list is complete before anything is printed, and both forms, text and JSON, are made from
// the same items.
void runItems(const ItemsOptions &options) {
  Activity listing("listing " + options.scene);
  hostsim::SceneRead read =
      hostsim::readSceneFile(options.scene, hostsim::SCENE_MAX_FILE, hostsim::TextKept::Settings);
  std::vector<ListedItem> items = listItems(read.scene, read.file, hostsim::kVestrowServerName);
  std::fputs((options.json ? itemsJson(items) : itemsText(items)).c_str(), stdout);
}

}  // namespace

void addItemsCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "items", "List every item of a scene: id, kind, name, parent, and whether Vestrow drives it");
  // Parsing fills these options and runs the callback after this function has returned. The
  // callback's copy of the pointer keeps them alive; the references given to the argument and the
  // flag do not.
  auto options = std::make_shared<ItemsOptions>();
  addSceneArgument(*cmd, options->scene);
  cmd->add_flag("--json", options->json, "write the list as JSON (docs/json.md)");
  cmd->callback([options] { runItems(*options); });
}

}  // namespace tools
