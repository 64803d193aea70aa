// `bake --summary`: its document held to a golden text.
#include "tools/bake/bake_summary.h"

#include <gtest/gtest.h>

#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tools/bake/bake.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"

namespace {

const std::string kGolden = VESTROW_SOURCE_DIR "/tests/data/json/";

// The bake's summary of the example as its golden text has it: the items
// baked, the frames, the outputs named and the warnings with their kinds.
TEST(BakeSummary, TheExampleAsItsGoldenTextHasIt) {
  tools::SceneSession session(testing_support::kExampleScene, {});
  tools::BakePlan plan = tools::planBake(session, tools::sceneFrameRange(session.scene()));
  tools::BakeSummary summary{"examples/arm-follow.lws",
                             "arm-follow.csv",
                             "-",
                             3,
                             {{"events never active",
                               "\"Follower\" handler 1: event 2 is never "
                               "active: end frame equals start frame"}}};
  EXPECT_EQ(tools::bakeSummaryJson(session.scene(), plan, summary),
            testing_support::readFile(kGolden + "bake-arm-follow.json"));
}

}  // namespace
