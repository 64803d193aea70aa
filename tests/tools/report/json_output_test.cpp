// The JSON documents of `inspect --json` and `items --json`: their schemas
// held to golden texts for the example, warnings where they belong, numbers
// JSON cannot hold, and names always valid UTF-8 whatever the scene's bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "hostsim/files/scene_file.h"
#include "hostsim/files/stored_block.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"
#include "tools/report/inspect_json.h"
#include "tools/report/inspect_report.h"
#include "tools/report/item_list.h"

namespace {

using nlohmann::json;
using testing_support::readFile;

// VESTROW_SOURCE_DIR has to be a string literal, because the path is joined to it by placing the
// two literals side by side.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";
const std::string kGolden = VESTROW_SOURCE_DIR "/tests/data/json/";

// A text that does not read throws, which fails the test.
hostsim::SceneRead readScene(const std::string &text) {
  return hostsim::readSceneText(text);
}

// The same list of blocks goes to inspectScene and to inspectJson, so the report and the instances
// written out are about the same blocks in the same order.
std::string inspectDocument(const hostsim::SceneRead &read) {
  std::vector<tools::InstanceBlock> blocks =
      tools::instanceBlocks(read.file, hostsim::kVestrowServerName);
  return tools::inspectJson(read.scene, blocks, tools::inspectScene(read.scene, blocks));
}

std::string itemsDocument(const hostsim::SceneRead &read) {
  return tools::itemsJson(tools::listItems(read.scene, read.file, hostsim::kVestrowServerName));
}

TEST(JsonOutput, TheExampleAsTheGoldenTextsHaveIt) {
  hostsim::SceneRead read = readScene(readFile(kExample));
  // The whole text is compared, so key order, indentation and the final newline count as well. A
  // deliberate change to the layout needs the golden file changed with it.
  EXPECT_EQ(inspectDocument(read), readFile(kGolden + "inspect-arm-follow.json"));
  EXPECT_EQ(itemsDocument(read), readFile(kGolden + "items-arm-follow.json"));
}

// A block of one event per entry: "type|name|put start end rate", X driven by the source's X.
std::vector<std::string> block(int enable, const std::vector<std::string> &events) {
  // The first line holds the enable value and the event count. Two events with enable 1 give "1
  // 2", followed by nine lines per event.
  std::vector<std::string> lines{std::to_string(enable) + " " + std::to_string(events.size())};
  for (const std::string &e : events) {
    // Both bars must be there. For "0|Leader|0 0 10 1.000000" they stand at 1 and 8, which gives
    // "0", the six characters "Leader" and the timing line.
    size_t first = e.find('|'), second = e.find('|', first + 1);
    lines.push_back(e.substr(0, first));
    lines.push_back(e.substr(first + 1, second - first - 1));
    lines.push_back(e.substr(second + 1));
    for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "1 1.000000" : "0 1.000000");
  }
  return lines;
}

TEST(JsonOutput, WarningsBelongToTheirInstanceOrToTheScene) {
  hostsim::Scene scene;
  // The order of these calls fixes the ids expected below: Leader becomes 10000000 and Follower
  // 10000001.
  ItemId leader = scene.add(hostsim::ItemKind::Object, "Leader");
  ItemId follower = scene.add(hostsim::ItemKind::Object, "Follower");
  ItemId idle = scene.add(hostsim::ItemKind::Object, "Idle");
  // Each entry gives the item, the slot, the scene line and the block's lines. Leader and Follower
  // name each other, which makes the cycle. Ghost matches no item, and the last block is switched
  // off.
  std::vector<tools::InstanceBlock> blocks = {
      {follower, 1, 12, block(1, {"0|Leader|0 0 10 1.000000", "0|Ghost|5 5 5 nan"})},
      {leader, 1, 30, block(1, {"0|Follower|0 0 10 1.000000"})},
      {idle, 2, 40, block(0, {"0|Leader|0 0 10 1.000000"})},
  };
  json document =
      json::parse(tools::inspectJson(scene, blocks, tools::inspectScene(scene, blocks)));
  // One warning for the scene, two for Follower, none for Leader and one for Idle.
  EXPECT_EQ(document["warningCount"], 4);
  EXPECT_EQ(document["sceneWarnings"],
            json::array({"items drive each other in a cycle: \"Leader\" <- \"Follower\" <- "
                         "\"Leader\"; the host cuts the cycle and one of them reads the other's "
                         "own keys"}));
  const json &first = document["instances"][0];
  EXPECT_EQ(first["item"], json({{"name", "Follower"}, {"id", "10000001"}, {"kind", "object"}}));
  EXPECT_EQ(first["line"], 12);
  // The Ghost event also starts and ends at frame 5, yet the rate is the one reason given for its
  // never being active.
  EXPECT_EQ(first["warnings"],
            json::array({"event 2: no object named \"Ghost\"",
                         "event 2 is never active: the play rate is not a number"}));
  const json &ghost = first["events"][1];
  EXPECT_EQ(ghost["sourceId"], nullptr) << "a name that finds no item";
  EXPECT_EQ(ghost["rate"], nullptr) << "JSON has no NaN";
  EXPECT_EQ(ghost["to"], nullptr);
  EXPECT_EQ(ghost["never"], true);
  EXPECT_EQ(first["events"][0]["sourceId"], "10000000");
  // Leader is part of the cycle, but that warning belongs to the scene, so its own list is present
  // and empty.
  EXPECT_EQ(document["instances"][1]["warnings"], json::array());
  const json &third = document["instances"][2];
  EXPECT_EQ(third["on"], false);
  EXPECT_EQ(third["enable"], 0);
  EXPECT_EQ(third["slot"], 2);
  EXPECT_EQ(third["warnings"],
            json::array({"switched off (enable 0): the module leaves the item's motion alone"}));
}

TEST(JsonOutput, NamesAreUtf8WhateverTheScenesBytes) {
  // Windows-1252 names, one already UTF-8, one with the code page's unassigned 0x81.
  std::string text = readFile(kExample);
  // Replaces the first match in the shared text. If the wanted text is not there, find gives npos
  // and replace throws, so a changed example fails the test instead of passing unrenamed.
  auto rename = [&](const std::string &from, const std::string &to) {
    text.replace(text.find(from), from.size(), to);
  };
  rename("BoneName Lower\n", "BoneName L\xf6wer\n");
  // The type line before the name and the timing after it pick out the first of the two events
  // that name "Lower".
  rename("1\nLower\n10 0 60", "1\nL\xf6wer\n10 0 60");
  rename("1\nLower\n80 60 0", "1\n\x81\xff\n80 60 0");
  rename("AddNullObject 10000001 Follower\n", "AddNullObject 10000001 F\xc3\xb6llower \x80\n");
  hostsim::SceneRead read = readScene(text);
  // nlohmann's parser refuses text that is no UTF-8.
  json items = json::parse(itemsDocument(read));
  EXPECT_EQ(items["items"][2]["name"], "Löwer");
  // The lone 0x80 makes the name invalid as UTF-8, so all its bytes are read as Windows-1252: 0xC3
  // becomes Ã, 0xB6 becomes ¶ and 0x80 becomes €.
  EXPECT_EQ(items["items"][3]["name"], "F\xc3\x83\xc2\xb6llower €") << "not UTF-8 as a whole";
  json inspect = json::parse(inspectDocument(read));
  const json &instance = inspect["instances"][0];
  EXPECT_EQ(instance["item"]["name"], "F\xc3\x83\xc2\xb6llower €");
  EXPECT_EQ(instance["events"][0]["source"], "Löwer");
  // The unassigned 0x81 is kept as U+0081, written C2 81, and 0xFF becomes ÿ, written C3 BF.
  EXPECT_EQ(instance["events"][1]["source"], "\xc2\x81\xc3\xbf");
  // The first warning is about event 2, so event 1 did find the bone renamed with the same 0xF6
  // byte.
  EXPECT_EQ(instance["warnings"][0], "event 2: no bone named \"\xc2\x81\xc3\xbf\"")
      << instance["warnings"].dump();
}

TEST(ItemList, ATableOfEveryItemWithTheNamesTheCommandsTake) {
  std::string text = readFile(kExample);
  // 15 is the length of "BoneName Lower\n", newline included.
  text.replace(text.find("BoneName Lower\n"), 15, "BoneName L\xf6wer\n");
  hostsim::SceneRead read = readScene(text);
  // Unlike the JSON document, the table shows the byte 0xF6 as the four characters \xf6. The
  // column widths count them as four.
  EXPECT_EQ(tools::itemsText(tools::listItems(read.scene, read.file, hostsim::kVestrowServerName)),
            "id        kind    driven  name       parent\n"
            "10000000  object          Arm\n"
            "40000000  bone            Upper      Arm\n"
            "40010000  bone            L\\xf6wer   Upper\n"
            "10000001  object  yes     Follower\n"
            "30000000  camera          Camera\n"
            "20000000  light           Key Light\n"
            "6 items, 1 driven by Vestrow\n");
}

#ifndef _WIN32
TEST(JsonOutput, TheCommandsWriteTheDocuments) {
  using testing_support::shellQuoted;
  testing_support::CommandRun items =
      testing_support::runHostApart("items " + shellQuoted(kExample) + " --json");
  EXPECT_EQ(items.status, 0) << items.errors;
  EXPECT_EQ(items.output, readFile(kGolden + "items-arm-follow.json"));
  // The example has no warnings, so --strict must change neither the exit status nor the document.
  testing_support::CommandRun inspect =
      testing_support::runHostApart("inspect " + shellQuoted(kExample) + " --json --strict");
  EXPECT_EQ(inspect.status, 0) << inspect.errors;
  EXPECT_EQ(inspect.output, readFile(kGolden + "inspect-arm-follow.json"));
  // --strict still fails a scene with warnings, the document written whole.
  testing_support::ScratchDir dir;
  std::string text = readFile(kExample);
  const std::string named = "1\nLower\n10 0 60";
  // The second event still names "Lower" correctly, so the misspelling adds exactly one warning.
  text.replace(text.find(named), named.size(), "1\nLowr\n10 0 60");
  testing_support::writeFile(dir.file("typo.lws"), text);
  testing_support::CommandRun strict = testing_support::runHostApart(
      "inspect " + shellQuoted(dir.file("typo.lws")) + " --json --strict");
  // The status is a wait status with the exit code above the low eight bits: exit code 1 arrives
  // as 256.
  EXPECT_EQ(strict.status >> 8, 1);
  EXPECT_EQ(json::parse(strict.output)["warningCount"], 1);
}
#endif

}  // namespace
