// The panel renders to a PNG picture: a smoke test, not a golden image.
#include "hostsim/panel/panel_render.h"

#include <gtest/gtest.h>

#include "tests/support/png_image.h"
#include "tests/support/record/panel_fixture.h"

#ifdef VESTROW_HAVE_CAIRO
#include <fstream>

namespace {

using testing_support::PanelTest;
using testing_support::PngImage;
using testing_support::ScratchDir;

// The tests compare pictures made from the same scene setup. Some are rendered directly inside the
// openPanel callback, one by a script that writes a file, and each is read back through PngImage
// so that single pixels can be checked.
class PanelRender : public PanelTest {
 protected:
  // The panel as PNG with its first event, driven by Box under `name`, opened
  // for editing.
  std::string renderWithSourceNamed(const std::string &name) {
    scene.find(box)->name = name;
    storeEvents({event(10, box)});
    std::string png;
    openPanel([&](hostsim::ToolkitPanel &panel) {
      // Rows are 20 pixels high and start 20 below the area's top, so y 30 is the middle of the
      // first row. The click has to come before Edit Event, which works on the selected event.
      user(panel).clickArea(0, 30);
      press(panel, "Edit Event");
      // If the list did not show the name, the picture would lack it and comparing two pictures
      // would prove nothing.
      EXPECT_EQ(toolkit->shownText(ctl("objectListCtl")), name);
      png = hostsim::renderPanelPng(*toolkit, panel);
      return 0;
    });
    return png;
  }
};

TEST_F(PanelRender, ThreeEventsOneSelected) {
  ScratchDir dir;
  std::string png = dir.file("panel.png");
  MotionEvent walk = event(10, arm, ITEM_TYPE_BONE);
  walk.assign[0] = ASSIGN_X | ASSIGN_WORLD;
  MotionEvent turn = event(70, box);
  turn.assign[3] = ASSIGN_H;
  storeEvents({walk, turn, event(130, camera, ITEM_TYPE_CAMERA)});
  // The index counts from 0, so this selects the second event, the one at 70.
  instance->selectedEvent = 1;
  int32_t width = 0, height = 0;
  EXPECT_EQ(playScript("render " + png + "\nok\n"), ACTIVATE_OK);
  // The script has closed its panel by now, so the panel is opened again just to read the window's
  // size.
  openPanel([&](hostsim::ToolkitPanel &panel) {
    width = hostsim::windowWidth(panel);
    height = hostsim::windowHeight(panel);
    return 0;
  });

  PngImage image = testing_support::readPng(png);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.width(), width);
  EXPECT_EQ(image.height(), height);
  // Inside the rows, right of the names: the area is at (12, 257) in the panel.
  int x = 12 + 500, rowMiddle = hostsim::kTitleBarHeight + 257 + 20 + 10;
  // The first row's middle lies 30 below the area's top, and each further 20 is the next row. Only
  // the second may have the selection's colour.
  EXPECT_EQ(image.pixel(x, rowMiddle), hostsim::paletteColour(PAL_ROW_BG));
  EXPECT_EQ(image.pixel(x, rowMiddle + 20), hostsim::paletteColour(PAL_SEL_BG));
  EXPECT_EQ(image.pixel(x, rowMiddle + 40), hostsim::paletteColour(PAL_ROW_BG));
  EXPECT_EQ(testing_support::namesIn(dir.path()), std::vector<std::string>{"panel.png"})
      << "no temporary left behind";
}

// Whether two images agree on every pixel of the rows [top, bottom).
bool sameRows(const PngImage &a, const PngImage &b, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    // Only the width of `a` bounds the loop, so both images must have the same size.
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

TEST_F(PanelRender, NamesInTheHostsCodePageAreDrawnAndTheRestOfThePanelToo) {
  std::string plain = renderWithSourceNamed("Baton");
  ASSERT_FALSE(plain.empty());
  // Byte 0xe2 is an accented a in Latin-1. In UTF-8 it would open a sequence of three bytes, which
  // the following "t" breaks.
  std::string latin = renderWithSourceNamed("B\xe2ton");  // not UTF-8
  ASSERT_FALSE(latin.empty());
  PngImage a = testing_support::decodePng(plain);
  PngImage b = testing_support::decodePng(latin);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_FALSE(sameRows(a, b, 0, a.height())) << "the accent is drawn";
  EXPECT_TRUE(sameRows(a, b, a.height() - hostsim::kButtonStripHeight, a.height()))
      << "drawing goes on past the name to the OK and Cancel buttons";
}

TEST_F(PanelRender, APanelTooLargeForAPictureIsAnError) {
  std::string error, expected;
  openPanel([&](hostsim::ToolkitPanel &panel) {
    // A height set by hand replaces the one that follows from the controls. The window adds 66
    // pixels to it, which gives the 40066 of the message.
    panel.setHeight = 40000;
    // The fault is caught inside the callback, so the panel is still there to give its width and
    // closes in the usual way.
    try {
      hostsim::renderPanelPng(*toolkit, panel);
    } catch (const hostsim::Fault &fault) {
      error = fault.what();
    }
    expected = "the panel is " + std::to_string(hostsim::windowWidth(panel)) +
               " x 40066 pixels, more than a picture holds (32767 a side)";
    return 0;
  });
  EXPECT_EQ(error, expected);
}

}  // namespace

#endif
