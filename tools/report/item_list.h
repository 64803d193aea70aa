// `vestrow-host items`: every item of a scene with its id, kind, parent and
// whether it carries a Vestrow instance, so that a person finds the names
// --item and a panel script's pick want. As a table, or as one JSON document
// (docs/json.md, schema "vestrow-host items").
#pragma once

#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/scene/scene.h"

namespace tools {

struct ListedItem {
  ItemId id = 0;
  hostsim::ItemKind kind = hostsim::ItemKind::Object;
  std::string name;   // host text
  ItemId parent = 0;  // what it hangs from (a bone without a parent: its object); 0 none
  bool driven = false;
};

// The scene's items in scene order; driven where a block of `serverName` is theirs.
std::vector<ListedItem> listItems(const hostsim::Scene &scene, const hostsim::SceneFile &file,
                                  const std::string &serverName);

// A table, names as messages show them (bytes that do not print as \xNN).
std::string itemsText(const std::vector<ListedItem> &items);
// The JSON document; names UTF-8.
std::string itemsJson(const std::vector<ListedItem> &items);

}  // namespace tools
