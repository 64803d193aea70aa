// The options the commands share: "-" as the scene reads standard input, as
// cat and grep do; a fault in it is placed at "standard input".
#include <gtest/gtest.h>

#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifndef _WIN32
namespace {

using testing_support::kExampleScene;
using testing_support::runHost;
using testing_support::shellQuoted;

TEST(CommandOptions, ADashAsTheSceneReadsStandardInput) {
  testing_support::CommandRun fromFile = runHost("items " + shellQuoted(kExampleScene));
  testing_support::CommandRun piped = runHost("items - < " + shellQuoted(kExampleScene));
  EXPECT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(piped.output, fromFile.output);
  testing_support::CommandRun baked = runHost("bake - -f 0:3 < " + shellQuoted(kExampleScene));
  EXPECT_EQ(baked.status, 0) << baked.output;
  EXPECT_NE(baked.output.find("\n3,0.1,"), std::string::npos) << baked.output;
  testing_support::CommandRun empty = runHost("inspect - < /dev/null");
  EXPECT_EQ(empty.status >> 8, 1);
  EXPECT_NE(empty.output.find("vestrow-host: standard input: "), std::string::npos) << empty.output;
  // The studio saves to its scene: one read from standard input needs a file named.
  testing_support::CommandRun studio = runHost("studio - --no-browser < /dev/null");
  EXPECT_EQ(studio.status >> 8, 2);
  EXPECT_NE(studio.output.find("needs --out FILE"), std::string::npos) << studio.output;
}

// The short forms do what the long ones do.
TEST(CommandOptions, ShortFormsAreTheLongOnes) {
  testing_support::ScratchDir dir;
  const std::string scene = shellQuoted(kExampleScene);
  ASSERT_EQ(runHost("bake " + scene + " --frames 0:20:5 --out " +
                    shellQuoted(dir.file("long.lws")) + " --jobs 2 --quiet")
                .status,
            0);
  testing_support::CommandRun run =
      runHost("bake " + scene + " -f 0:20:5 -o " + shellQuoted(dir.file("short.lws")) + " -j 2 -q");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "") << "-q: errors alone";
  EXPECT_EQ(testing_support::readFile(dir.file("short.lws")),
            testing_support::readFile(dir.file("long.lws")));
}

}  // namespace
#endif
