// The warnings of a command as a person reads them: the first few of a kind,
// then one line for the rest; --verbose lists all, --quiet none; the bake's
// summary keeps every one whatever standard error showed.
#include "tools/warning_digest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/example_scene.h"
#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifndef _WIN32
namespace {

using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Ten events that each name a missing source.
TEST(WarningDigest, WarningsOfOneKindAreSummedUpAfterTheFirstFew) {
  ScratchDir dir;
  std::vector<std::string> block{"1 10"};
  for (int k = 0; k < 10; ++k) {
    std::vector<std::string> event{"1", "Lowr" + std::to_string(k),
                                   std::to_string(20 * k) + " 0 10 1.000000", "1 1.000000"};
    block.insert(block.end(), event.begin(), event.end());
    block.insert(block.end(), 5, "0 1.000000");
  }
  std::string path = dir.file("many.lws");
  testing_support::writeFile(path, testing_support::exampleWithBlock(block));
  const std::string bake = "bake " + shellQuoted(path) + " --csv " + shellQuoted(dir.file("a.csv"));
  const struct {
    const char *flag;
    size_t listed;
    bool summed;
  } cases[] = {{"", 3, true}, {" --verbose", 10, false}, {" -v", 10, false}, {" -q", 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flag);
    testing_support::CommandRun run = testing_support::runHostApart(bake + c.flag);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(count(run.errors, "warning: \"Follower\" handler 1: event "), c.listed) << run.errors;
    EXPECT_EQ(count(run.errors,
                    "warning: and 7 more events whose source is missing; --verbose lists them\n"),
              c.summed ? 1u : 0u)
        << run.errors;
  }
  // The summary lists every one, whatever standard error shows.
  ASSERT_EQ(runHost(bake + " -q --summary " + shellQuoted(dir.file("summary.json"))).status, 0);
  nlohmann::json summary =
      nlohmann::json::parse(testing_support::readFile(dir.file("summary.json")));
  EXPECT_EQ(summary["schema"], "vestrow-host bake");
  EXPECT_EQ(summary["warningCount"], 10);
  EXPECT_EQ(summary["warnings"][9]["kind"], "events whose source is missing");
  EXPECT_EQ(summary["items"][0]["id"], "10000001");
  EXPECT_EQ(summary["outputs"]["csv"], dir.file("a.csv"));
}

}  // namespace
#endif
