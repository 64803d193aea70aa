/*
 * Resolves typed text to the id of one listed item, trying exact name first, then hex id. Names
 * win over ids, and a name shared by several items is refused with the candidates listed instead
 * of taking the first. When nothing matches, further passes over the same list look for a near
 * miss to put in the Fault's text.
 */
#include "hostsim/scene/item_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "hostsim/diagnostics.h"
#include "hostsim/text/closest_names.h"
#include "hostsim/text/host_text.h"

namespace hostsim {

namespace {

std::string hexId(ItemId id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
  return text;
}

// Exactly eight digits, with no sign or 0x prefix, so strtoul in findNamedItem reads the whole
// text and the value fits 32 bits.
bool isHexId(const std::string &text) {
  return text.size() == 8 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool sameButCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower takes only unsigned char values and EOF; a char above 127, such as an accented
    // Windows-1252 letter, may be negative without the cast.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string quoted(const std::string &name) {
  return "\"" + name + "\"";
}

}  // namespace

ItemId findNamedItem(const std::vector<NamedItem> &items, const std::string &typed,
                     const std::string &where) {
  std::vector<const NamedItem *> named;
  for (const NamedItem &item : items) {
    if (item.name == typed) named.push_back(&item);
  }
  if (named.size() == 1) return named[0]->id;
  if (named.size() > 1) {
    std::string list;
    for (const NamedItem *item : named) {
      list += (list.empty() ? "" : ", ") + item->kind + " " + quoted(item->name) + " (" +
              hexId(item->id) + ")";
    }
    throw Fault(quoted(typed) + " names " + std::to_string(named.size()) + " items: " + list +
                "; give one by its id");
  }
  // Reached only when no item bears this name: an item named "10000000" hides the one whose id is
  // 0x10000000. A well-formed id that no item has goes on to the hints.
  if (isHexId(typed)) {
    auto id = static_cast<ItemId>(std::strtoul(typed.c_str(), nullptr, 16));
    for (const NamedItem &item : items) {
      if (item.id == id) return id;
    }
  }
  std::string hint;
  for (const NamedItem &item : items) {
    if (item.name != typed && hostTextToUtf8(item.name) == typed) {
      hint = "; " + quoted(item.name) + " (" + hexId(item.id) +
             ") differs from it only in encoding: the scene holds the name in the host's code "
             "page, Windows-1252 (give its id, or the name in that code page)";
      break;
    }
  }
  for (const NamedItem &item : items) {
    if (!hint.empty()) break;
    if (sameButCase(item.name, typed)) {
      hint = "; " + quoted(item.name) + " differs from it only by case";
    }
  }
  // Only without an encoding or case match are nearest names offered, so the more exact
  // explanation is never diluted.
  if (hint.empty()) {
    std::vector<std::string> names;
    for (const NamedItem &item : items) names.push_back(item.name);
    for (const std::string &name : closestNames(typed, names, 3)) {
      hint += (hint.empty() ? "; closest: " : ", ") + quoted(name);
    }
  }
  throw Fault(where + " has no item named " + quoted(typed) + hint);
}

}  // namespace hostsim
