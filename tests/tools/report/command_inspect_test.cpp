// `vestrow-host inspect --strict`, and the same warnings from bake.
#include <gtest/gtest.h>

#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifndef _WIN32
namespace {

using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;

// Writes a scene whose one event has two faults, then has inspect --strict report both and exit
// with 1, while the example itself gives 0. Bake must still succeed on the same scene, with the
// same warnings on standard error only.
TEST(Command, InspectStrictFailsOnWarnings) {
  ScratchDir dir;
  std::string path = dir.file("warn.lws");
  // "Lowr" is no bone of the scene, and start and end are both frame 5, so this one event earns
  // two warnings.
  testing_support::writeFile(
      path, testing_support::exampleWithBlock({"1 1", "1", "Lowr", "10 5 5 1.000000", "9 1.000000",
                                               "0 1.000000", "0 1.000000", "0 1.000000",
                                               "0 1.000000", "0 1.000000"}));
  testing_support::CommandRun run = runHost("inspect --strict " + shellQuoted(path));
  EXPECT_EQ(run.status >> 8, 1) << "as linters do: 1 for what was found";
  EXPECT_NE(run.output.find("closest: \"Lower\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("never active"), std::string::npos) << run.output;
  EXPECT_EQ(runHost("inspect --strict " + shellQuoted(testing_support::kExampleScene)).status, 0);

  // Bake runs all the same, and says on standard error what inspect says.
  testing_support::CommandRun bake = testing_support::runHostApart(
      "bake " + shellQuoted(path) + " --csv " + shellQuoted(dir.file("warn.csv")));
  EXPECT_EQ(bake.status, 0) << bake.errors;
  // Compared whole, so the order counts too: the unknown name comes before the empty range.
  EXPECT_EQ(bake.errors,
            "warning: \"Follower\" handler 1: event 1: no bone named \"Lowr\"; closest: "
            "\"Lower\"\n"
            "warning: \"Follower\" handler 1: event 1 is never active: end frame equals start "
            "frame\n");
  // Standard output is kept apart here to show that no warning gets mixed into it.
  EXPECT_EQ(bake.output.find("warning"), std::string::npos) << bake.output;
}

}  // namespace
#endif
