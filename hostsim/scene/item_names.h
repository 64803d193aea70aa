// An item as a person names it: by its name as the scene holds it, or by its
// id in eight hex digits, wherever a command or a panel script takes an item.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hostsim {

struct NamedItem {
  ItemId id = 0;
  std::string name;
  std::string kind;  // "object", "bone"; "item" where it is not known
};

// The one of `items` that `typed` names: the item of that name, else the item
// of that id. Throws a Fault in one line when there is not exactly one:
//   "\"Arm\" names 2 items: object \"Arm\" (10000000), bone \"Arm\"
//    (40000000); give one by its id"
//   "WHERE has no item named \"Amr\"; closest: \"Arm\"", saying too when a
//   name differs only by case, or only by its encoding (UTF-8 typed for a
//   name the scene holds in the host's code page).
ItemId findNamedItem(const std::vector<NamedItem> &items, const std::string &typed,
                     const std::string &where);

}  // namespace hostsim
