// Items as a person names them: a name held once, or an id; a name held by
// several items is refused listing each, and one that matches nothing offers
// the nearest names and says when only case or encoding sets them apart.
#include "hostsim/scene/item_names.h"

#include <gtest/gtest.h>

#include "hostsim/diagnostics.h"

namespace {

const std::vector<hostsim::NamedItem> kItems = {
    {0x10000000, "Arm", "object"},      {0x40000000, "Arm", "bone"},
    {0x40010000, "Lower", "bone"},      {0x10000001, "Follower", "object"},
    {0x10000002, "L\xf6wer", "object"}, {0x30000000, "Camera", "camera"},
};

TEST(ItemNames, ANameHeldOnceOrAnIdNamesOneItemAndNothingElseDoes) {
  const struct {
    std::string typed;
    ItemId id;  // 0: refused
    std::string refusal;
  } cases[] = {
      {"Follower", 0x10000001, ""},
      {"40010000", 0x40010000, ""},
      {"4001000a", 0, "the scene has no item named \"4001000a\""},
      {"Arm", 0,
       "\"Arm\" names 2 items: object \"Arm\" (10000000), bone \"Arm\" (40000000); give one by "
       "its id"},
      {"10000000", 0x10000000, ""},
      {"follower", 0,
       "the scene has no item named \"follower\"; \"Follower\" differs from it only by case"},
      {"L\xc3\xb6wer", 0,
       "the scene has no item named \"L\xc3\xb6wer\"; \"L\xf6wer\" (10000002) differs from it only "
       "in encoding: the scene holds the name in the host's code page, Windows-1252 (give its id, "
       "or the name in that code page)"},
      {"Folower", 0, "the scene has no item named \"Folower\"; closest: \"Follower\", \"Lower\""},
      {"Nobody", 0, "the scene has no item named \"Nobody\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    try {
      EXPECT_EQ(hostsim::findNamedItem(kItems, c.typed, "the scene"), c.id);
      EXPECT_EQ(c.refusal, "");
    } catch (const hostsim::Fault &fault) {
      EXPECT_EQ(fault.what(), c.refusal);
    }
  }
}

}  // namespace
