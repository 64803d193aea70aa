// What inspect warns about, each on a small scene made for it.
#include "tools/report/inspect_report.h"

#include <gtest/gtest.h>

#include "hostsim/files/scene_file.h"
#include "tests/support/example_scene.h"

namespace {

using hostsim::ItemKind;

// Hands the stored lines of motion handlers to inspectScene and checks the warnings and the event
// table it returns. Most tests write their events in a short form, which block expands to the
// lines a scene file would hold and the fixture's run attaches to the item Follower. Two tests go
// round this: one passes two blocks for items that drive each other, and the last reads a real
// scene file. The name ranking is tested by itself.
const std::string kLongName(200, 'n');

// A block of one event per entry: "type name put start end rate" plus assigns.
std::vector<std::string> block(int enable, int count, const std::vector<std::string> &events) {
  // The count is given apart from the events so that the header can claim more or fewer than the
  // lines hold, as the short and negative cases need.
  std::vector<std::string> lines{std::to_string(enable) + " " + std::to_string(count)};
  for (const std::string &e : events) {
    std::vector<std::string> parts;
    size_t start = 0, bar;
    // Splits at the bars, which leaves spaces inside a name or the timing alone. The piece after
    // the last bar is added below the loop, and each entry must give three pieces, as they are
    // read by index without a check.
    while ((bar = e.find('|', start)) != std::string::npos) {
      parts.push_back(e.substr(start, bar - start));
      start = bar + 1;
    }
    parts.push_back(e.substr(start));
    lines.push_back(parts[0]);  // type
    lines.push_back(parts[1]);  // name
    lines.push_back(parts[2]);  // timing
    // Six assignments follow, of which only the first is in use: 9 is world X. An event thus takes
    // nine lines, and a block of two has 19 with its header.
    for (int n = 0; n < 6; ++n) lines.push_back(n == 0 ? "9 1.000000" : "0 1.000000");
  }
  return lines;
}

class Inspect : public ::testing::Test {
 protected:
  // Runs on a new fixture for each test, so items that one test adds to the scene are not there
  // for the next.
  void SetUp() override {
    arm = scene.add(ItemKind::Object, "Arm");
    scene.add(ItemKind::Bone, "Upper", 0, arm);
    scene.add(ItemKind::Bone, "Lower", 0, arm);
    target = scene.add(ItemKind::Object, "Follower");
  }
  tools::InspectReport run(std::vector<std::string> lines) {
    return tools::inspectScene(scene, {{target, 1, 0, std::move(lines)}});
  }
  hostsim::Scene scene;
  ItemId arm = 0, target = 0;
};

TEST_F(Inspect, ACleanListHasNoWarnings) {
  auto report = run(block(1, 2, {"1|Lower|10 0 60 1.000000", "1|Upper|80 60 0 -0.500000"}));
  EXPECT_TRUE(report.warnings.empty()) << report.text;
  EXPECT_NE(report.text.find("[10, 70)"), std::string::npos) << report.text;
  EXPECT_NE(report.text.find("[80, 200)"), std::string::npos) << report.text;
}

TEST_F(Inspect, WarnsAboutWhatTheModuleIgnoresSilently) {
  struct Case {
    const char *what;
    std::vector<std::string> lines;
    const char *expected;
  };
  // Where several reasons apply, the expected text fixes which is given: with rate 0 and equal
  // frames it is the rate. In the overlap case the events cover [0, 20) and [10, 30), which share
  // [10, 20).
  const std::vector<Case> cases = {
      {"unknown source", block(1, 1, {"1|Lowr|0 0 10 1.000000"}),
       "no bone named \"Lowr\"; closest: \"Lower\""},
      {"equal frames", block(1, 1, {"1|Lower|0 5 5 1.000000"}),
       "never active: end frame equals start frame"},
      {"end before start", block(1, 1, {"1|Lower|0 10 5 1.000000"}),
       "never active: end frame before start frame"},
      {"rate 0, equal frames", block(1, 1, {"1|Lower|0 5 5 0.000000"}),
       "never active: play rate 0"},
      {"overlap", block(1, 2, {"1|Lower|0 0 20 1.000000", "1|Upper|10 0 20 1.000000"}),
       "events 1 and 2 overlap on frames [10, 20); event 2 drives there"},
      {"duplicate put frame", block(1, 2, {"1|Lower|5 0 20 1.000000", "1|Upper|5 0 20 1.000000"}),
       "share put frame 5"},
      {"too many", block(1, 11, std::vector<std::string>(11, "1|Lower|0 0 0 1.000000")),
       "stores 11 events; the module holds 0 to 10"},
      {"negative count", block(1, -3, {}), "stores -3 events"},
      {"short block", block(1, 2, {"1|Lower|0 0 10 1.000000"}),
       "holds the lines of 1 of the 2 events the module reads"},
      {"rate nan", block(1, 1, {"1|Lower|0 0 60 nan"}), "never active: the play rate is not"},
      {"rate inf", block(1, 1, {"1|Lower|0 0 60 inf"}), "never active: an infinite play rate"},
      {"rate -inf", block(1, 1, {"1|Lower|0 60 0 -inf"}), "never active: an infinite play rate"},
      {"frame beyond 32 bits", block(1, 1, {"1|Lower|0 0 99999999999 1.000000"}),
       "event 1: the end frame is beyond 32 bits"},
      {"a name longer than the module keeps", block(1, 1, {"1|" + kLongName + "|0 0 10 1.000000"}),
       "the source name is 200 bytes; the module keeps the first 127, so it finds no bone by it"},
      {"unknown type", block(1, 1, {"7|Lower|0 0 10 1.000000"}), "item type 7"},
      {"switched off", block(0, 1, {"1|Lower|0 0 10 1.000000"}), "switched off"},
      {"EndPlugin name", block(1, 1, {"0|EndPlugin|0 0 10 1.000000"}), "ends the block early"},
  };
  for (const Case &c : cases) {
    auto report = run(c.lines);
    // At least one, not exactly one: two events put at frame 5, for example, also overlap.
    EXPECT_GE(report.warnings.size(), 1u) << c.what;
    EXPECT_NE(report.text.find(c.expected), std::string::npos) << c.what << "\n" << report.text;
  }
}

TEST_F(Inspect, FindsItemsDrivingEachOther) {
  ItemId other = scene.add(ItemKind::Object, "Leader");
  // Type 0 is an object. Each block looks harmless by itself: the cycle shows only when both are
  // inspected together, and it is reported once, not once for each item.
  std::vector<tools::InstanceBlock> blocks = {
      {target, 1, 0, block(1, 1, {"0|Leader|0 0 10 1.000000"})},
      {other, 1, 0, block(1, 1, {"0|Follower|0 0 10 1.000000"})},
  };
  auto report = tools::inspectScene(scene, blocks);
  EXPECT_EQ(report.warnings.size(), 1u) << report.text;
  EXPECT_NE(report.text.find("cycle"), std::string::npos) << report.text;
}

TEST_F(Inspect, ShowsTheEventsAsTheModuleHoldsThem) {
  // The table's first row: the line under its header.
  auto firstRow = [](const std::string &text) {
    // The inner search finds the line break before the header, and the 1 added moves past it.
    // Without that, the outer search would stop at the same break and return the header itself.
    size_t row = text.find('\n', text.find("\n  #") + 1) + 1;
    return text.substr(row, text.find('\n', row) - row);
  };
  // The second case clamps each frame before working out the range: -2147483648 + 2147483647 = -1.
  // The fractional end is 10 + 60 / 0.7 = 95.714. Rate 0 with different start and end frames never
  // finishes, so that range is open to infinity.
  const struct {
    const char *what;
    std::vector<std::string> lines;
    std::vector<std::string> shown;
  } cases[] = {
      {"a rate the module reads as not a number",
       block(1, 1, {"1|Lower|0 0 60 nan"}),
       {" nan  never ", "bone \"Lower\""}},
      {"frames saturated to 32 bits",
       block(1, 1, {"1|Lower|-99999999999 0 99999999999 1.000000"}),
       {"-2147483648", "2147483647", "[-2147483648, -1)"}},
      {"a name too long for the table",
       block(1, 1, {"1|" + kLongName + "|0 0 10 1.000000"}),
       {"\"" + kLongName.substr(0, 40) + "...\" "}},
      {"a fractional end", block(1, 1, {"1|Lower|10 0 60 0.700000"}), {"[10, 95.714)"}},
      {"an endless event", block(1, 1, {"1|Lower|10 0 60 0.000000"}), {"[10, inf)"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string row = firstRow(run(c.lines).text);
    for (const std::string &shown : c.shown) {
      EXPECT_NE(row.find(shown), std::string::npos) << shown << " in\n" << row;
    }
  }
  // Eleven stored: the module holds ten, and the table shows those.
  auto report = run(block(1, 11, std::vector<std::string>(11, "1|Lower|0 0 0 1.000000")));
  EXPECT_NE(report.text.find("on, 10 events"), std::string::npos) << report.text;
}

TEST_F(Inspect, ALongNameCutToAnItemsNameDrivesFromThatItem) {
  // The bone's name is exactly the 127 bytes the module keeps of the long one. The event does find
  // a bone then, and the warning says so where it would otherwise say that none is found.
  scene.add(ItemKind::Bone, kLongName.substr(0, 127), 0, arm);
  auto report = run(block(1, 1, {"1|" + kLongName + "|0 0 10 1.000000"}));
  // ASSERT, because the next line reads the first warning.
  ASSERT_EQ(report.warnings.size(), 1u) << report.text;
  EXPECT_NE(report.warnings[0].find("keeps the first 127 and takes the bone named by them"),
            std::string::npos)
      << report.warnings[0];
}

TEST_F(Inspect, EachWarningNamesItsItem) {
  auto report = run(block(1, 1, {"1|Lowr|0 0 10 1.000000"}));
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0],
            "\"Follower\" handler 1: event 1: no bone named \"Lowr\"; closest: \"Lower\"");
}

TEST(ClosestNames, RanksByEditDistanceAndDropsFarOnes) {
  // Case counts in the distance: "Arm Bon" is one edit away, "Arm Bone 2" and "arm bone" two each.
  // A comparison blind to case would put "arm bone" first.
  EXPECT_EQ(tools::closestNames("Arm Bone", {"Arm Bone 2", "Leg", "arm bone", "Arm Bon"}, 3),
            (std::vector<std::string>{"Arm Bon", "Arm Bone 2", "arm bone"}));
  EXPECT_TRUE(tools::closestNames("Hand", {"Camera", "Light"}, 3).empty());
}

TEST(InspectExample, IsClean) {
  hostsim::SceneRead read = hostsim::readSceneFile(testing_support::kExampleScene);
  std::vector<tools::InstanceBlock> blocks;
  for (const hostsim::HandlerBlock &block : read.file.handlerBlocks()) {
    // The lines go in as the file holds them, so this also shows that what the reader returns is
    // in the form inspectScene expects.
    blocks.push_back({block.item, block.slot, 0, block.lines});
  }
  tools::InspectReport report = tools::inspectScene(read.scene, blocks);
  EXPECT_TRUE(report.warnings.empty()) << report.text;
}

}  // namespace
