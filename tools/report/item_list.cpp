/*
 * Joins a scene's items with the handler blocks of its file and renders the result for a reader or
 * a program. listItems does the joining; itemsText and itemsJson work from its list alone, so both
 * show the same items in the same order. A parent of 0 stands for none and comes out as an empty
 * cell or as null.
 */
#include "tools/report/item_list.h"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "hostsim/text/host_text.h"
#include "hostsim/text/printable.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

using json = nlohmann::ordered_json;

constexpr int kVersion = 1;

// Characters, not bytes: a printable name may hold UTF-8.
size_t shownWidth(const std::string &text) {
  // UTF-8 continuation bytes are 10xxxxxx and are not counted: "é" is C3 A9, and A9 & C0 is 80, so
  // its width is 1.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

}  // namespace

std::vector<ListedItem> listItems(const hostsim::Scene &scene, const hostsim::SceneFile &file,
                                  const std::string &serverName) {
  // A set, since one item may carry several blocks of this server.
  std::set<ItemId> driven;
  for (const hostsim::HandlerBlock &block : file.handlerBlocks()) {
    if (block.serverName == serverName) driven.insert(block.item);
  }
  std::vector<ListedItem> items;
  for (const hostsim::Item &item : scene.items()) {
    items.push_back({item.id, item.kind, item.name, hostsim::parentOf(scene, item.id),
                     driven.count(item.id) > 0});
  }
  return items;
}

std::string itemsText(const std::vector<ListedItem> &items) {
  std::map<ItemId, std::string> names;
  // Gathered before the rows are made, because a parent may stand after its child in the list.
  for (const ListedItem &item : items) names.emplace(item.id, hostsim::printable(item.name));
  constexpr size_t kColumns = 5;
  std::vector<std::array<std::string, kColumns>> rows{{"id", "kind", "driven", "name", "parent"}};
  size_t drivenCount = 0;
  for (const ListedItem &item : items) {
    drivenCount += item.driven;
    auto parent = names.find(item.parent);
    rows.push_back({hexItemId(item.id), hostsim::kindName(item.kind), item.driven ? "yes" : "",
                    names[item.id],
                    item.parent == 0        ? ""
                    : parent == names.end() ? hexItemId(item.parent)
                                            : parent->second});
  }
  size_t width[kColumns] = {};
  for (const auto &row : rows) {
    for (size_t k = 0; k < kColumns; ++k) width[k] = std::max(width[k], shownWidth(row[k]));
  }
  std::string text;
  for (const auto &row : rows) {
    std::string line;
    for (size_t k = 0; k < kColumns; ++k) {
      line += row[k];
      // In a column 6 wide, a text of 3 characters is followed by 5 spaces.
      if (k + 1 < kColumns) line += std::string(width[k] - shownWidth(row[k]) + 2, ' ');
    }
    // A row without a parent ends in padding, which is cut here.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  text += std::to_string(items.size()) + (items.size() == 1 ? " item, " : " items, ") +
          std::to_string(drivenCount) + " driven by Vestrow\n";
  return text;
}

std::string itemsJson(const std::vector<ListedItem> &items) {
  // Started as an array so that a scene without items gives [] and not null.
  json list = json::array();
  for (const ListedItem &item : items) {
    // dump() throws on strings that are not valid UTF-8, hence the conversion of the name.
    list.push_back({{"name", hostsim::hostTextToUtf8(item.name)},
                    {"id", hexItemId(item.id)},
                    {"kind", hostsim::kindName(item.kind)},
                    {"parent", item.parent == 0 ? json(nullptr) : json(hexItemId(item.parent))},
                    {"driven", item.driven}});
  }
  json document = {{"schema", "vestrow-host items"}, {"version", kVersion}, {"items", list}};
  return document.dump(2) + "\n";
}

}  // namespace tools
