// What a bake's items cost, and workers given equal shares of it.
#include "tools/bake/bake_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/generator/scene_generator.h"
#include "tests/support/driven_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/bake/bake_partition.h"

namespace {

using testing_support::ScratchDir;

TEST(BakeCost, AnItemPaysItsFramesAndOnceAWalkOfItsSourcesKind) {
  ScratchDir dir;
  std::string path = dir.file("scene.lws");
  // Lead and three targets: four objects, each target one event from an object.
  testing_support::writeFile(
      path, testing_support::drivenScene({{"T1", "Lead"}, {"T2", "Lead"}, {"T3", "T1"}}, 40));
  tools::SceneSession session(path, {});
  tools::BakePlan plan = tools::planBake(session, tools::FrameRange{0, 9, 1});
  ASSERT_EQ(plan.items.size(), 3u);
  for (double cost : tools::bakeCosts(session, plan)) {
    EXPECT_DOUBLE_EQ(cost, 10 + 4 / tools::kNamesPerItemFrame);
  }
  // An item baked that nothing drives costs its frames alone.
  ItemId lead = session.findItem("Lead");
  tools::BakePlan keyed = tools::planBake(session, tools::FrameRange{0, 9, 1}, {lead});
  EXPECT_EQ(tools::bakeCosts(session, keyed), std::vector<double>{10});
}

// Targets with 1 to 10 events among 2,000 bones: on the first frame alone
// their costs differ tenfold, and each worker gets about an equal share of the
// cost, not of the items.
TEST(BakeCost, WorkersShareTheCostNotTheCount) {
  generator::SceneShape shape;
  shape.objects = 20;
  shape.bonesPerObject = 100;
  shape.drivenTargets = 60;
  shape.lastFrame = 10;
  ScratchDir dir;
  std::string path = dir.file("scene.lws");
  testing_support::writeFile(path, generator::generateScene(shape));
  tools::SceneSession session(path, {});
  tools::BakePlan plan = tools::planBake(session, tools::FrameRange{0, 0, 1});
  std::vector<double> costs = tools::bakeCosts(session, plan);
  double total = 0, most = 0;
  for (double cost : costs) {
    total += cost;
    most = std::max(most, cost);
  }
  ASSERT_GT(most, 3 * *std::min_element(costs.begin(), costs.end()));
  for (unsigned workers : {2u, 4u, 7u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::vector<std::vector<uint32_t>> parts = tools::partitionBake(session, plan, workers);
    ASSERT_EQ(parts.size(), workers);
    size_t items = 0;
    for (const std::vector<uint32_t> &part : parts) {
      double cost = 0;
      for (uint32_t p : part) cost += costs[p];
      EXPECT_LE(cost, total / workers + most);
      EXPECT_GE(cost, total / workers - most);
      items += part.size();
    }
    EXPECT_EQ(items, plan.items.size());
  }
}

}  // namespace
