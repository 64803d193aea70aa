// `vestrow-host plot` as a user runs it: the picture's format by its name's
// ending, its size, and the options it refuses.
#include <gtest/gtest.h>

#include "tools/commands.h"
#include "tools/plot/channel_plot.h"

#ifndef _WIN32
#include "tests/support/loaded_module.h"
#include "tests/support/png_image.h"
#include "tests/support/run_host.h"

namespace {

using testing_support::CommandRun;
using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;

// Runs the plot command on the example scene and checks its exit code, its messages and the files
// it leaves. Those tests need a shell and are built everywhere but on Windows. The picture size
// test calls parsePictureSize directly and is built on every platform.
const std::string kExample = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

TEST(PlotCommand, WritesTheFormatItsNameEndsInAtTheSizeAsked) {
  ScratchDir dir;
  struct Case {
    std::string output, start, summary;
  };
  // Each output is an option, one space and a path, which the loop splits at the first space to
  // find the file again. The ending counts in either case, and --png overrides it.
  const Case cases[] = {
      {"--out " + dir.file("a.svg"), "<?xml", "a.svg (SVG, "},
      {"--out " + dir.file("a.PDF"), "%PDF-", "a.PDF (PDF, "},
      {"--out " + dir.file("a.png"), "\x89PNG", "a.png (PNG, "},
      {"--png " + dir.file("b.svg"), "\x89PNG", "b.svg (PNG, "},  // --png writes PNG
  };
  for (const Case &c : cases) {
    CommandRun run =
        runHost("plot " + shellQuoted(kExample) + " --item Follower --size 640x400 " + c.output);
    ASSERT_EQ(run.status, 0) << run.output;
    std::string path = c.output.substr(c.output.find(' ') + 1);
    // rfind from position 0 can match only at the start, so this checks the file's first bytes.
    EXPECT_EQ(testing_support::readFile(path).rfind(c.start, 0), 0u) << c.output;
    EXPECT_NE(run.output.find(c.summary + "4 channels of \"Follower\", 3 source channels)"),
              std::string::npos)
        << run.output;
  }
  testing_support::PngImage png = testing_support::readPng(dir.file("a.png"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 640);
  EXPECT_EQ(png.height(), 400);
}

TEST(PlotCommand, RefusesAPictureItCannotName) {
  ScratchDir dir;
  const std::string png = shellQuoted(dir.file("p.png"));
  struct Case {
    std::string options, message;
  };
  const Case cases[] = {
      {"", "name the picture with --out FILE (.png, .svg or .pdf)"},
      {"--out " + png + " --png " + png, "--out and --png both name the picture: give one"},
      {"--out " + shellQuoted(dir.file("p.jpg")), "cannot tell the picture's format from " +
                                                      dir.file("p.jpg") +
                                                      ": name it .png, .svg or .pdf"},
      {"--out " + png + " --size 100x100",
       "--size 100x100: give WIDTHxHEIGHT in pixels, each from 320 to 8000"},
  };
  for (const Case &c : cases) {
    CommandRun run = runHost("plot " + shellQuoted(kExample) + " --item Follower " + c.options);
    // The status is as the system's wait gives it, with the exit code in the second byte: 2 for
    // wrong usage.
    EXPECT_EQ(run.status >> 8, 2) << c.options;
    EXPECT_EQ(run.output, "vestrow-host: " + c.message + " (see vestrow-host plot --help)\n");
  }
  // Refusal comes before any file is made, even where the options did hold a usable name.
  EXPECT_TRUE(testing_support::namesIn(dir.path()).empty());
}

}  // namespace
#endif

namespace {

TEST(PictureSize, WidthByHeightInPixels) {
  struct Case {
    const char *text;
    int width, height;  // 0: refused
  };
  // Both limits are themselves allowed, so 319 and 8001 are the nearest sizes refused. The text
  // must be digits, an x of either case and digits: a sign, a leading space, an exponent or a
  // trailing x is refused, and so is a number too large for an int.
  const Case cases[] = {{"1100x620", 1100, 620}, {"320X320", 320, 320}, {"8000x8000", 8000, 8000},
                        {"319x400", 0, 0},       {"400x8001", 0, 0},    {"400", 0, 0},
                        {"400x", 0, 0},          {"x400", 0, 0},        {"400x400x", 0, 0},
                        {"-400x400", 0, 0},      {"4e2x400", 0, 0},     {"99999999999x400", 0, 0},
                        {" 400x400", 0, 0}};
  for (const Case &c : cases) {
    // A new picture for each case, so that no size is left over from the case before.
    tools::PlotPicture picture;
    if (c.width == 0) {
      EXPECT_THROW(tools::parsePictureSize(c.text, picture), tools::UsageError) << c.text;
      continue;
    }
    tools::parsePictureSize(c.text, picture);
    EXPECT_EQ(picture.width, c.width) << c.text;
    EXPECT_EQ(picture.height, c.height) << c.text;
  }
}

}  // namespace
