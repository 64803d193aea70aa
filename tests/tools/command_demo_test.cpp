// `vestrow-host demo` as a user runs it.
#include <gtest/gtest.h>

#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifndef _WIN32
namespace {

using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;

TEST(Command, DemoWritesTheCsvThePlotAndThePanel) {
  ScratchDir dir;
  testing_support::CommandRun run = runHost("demo --dir " + shellQuoted(dir.path()));
  ASSERT_EQ(run.status, 0) << run.output;
  // A file that the demo did not write fails here just as one that it left empty does.
  for (const char *name : {"arm-follow.csv", "arm-follow-baked.lws", "plot.png", "panel.png"}) {
    EXPECT_FALSE(testing_support::readFile(dir.file(name)).empty()) << name;
  }
  // A PNG file starts with the byte 89 and then these three letters.
  EXPECT_EQ(testing_support::readFile(dir.file("plot.png")).substr(0, 4), "\x89PNG");
  std::string csv = testing_support::readFile(dir.file("arm-follow.csv"));
  // The demo's CSV must have the same columns as one from `bake`.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz");
}

}  // namespace
#endif
