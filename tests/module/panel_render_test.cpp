// The panel renders to a PNG picture: a smoke test, not a golden image.
#include "hostsim/panel_render.h"

#include <gtest/gtest.h>

#include "tests/support/panel_fixture.h"

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <cstring>
#include <fstream>

namespace {

using testing_support::PanelTest;
using testing_support::ScratchDir;

class PanelRender : public PanelTest {};

uint32_t pixelAt(cairo_surface_t *image, int x, int y) {
  const unsigned char *row = cairo_image_surface_get_data(image) +
                             static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
  uint32_t argb;
  std::memcpy(&argb, row + 4 * x, 4);
  return argb & 0xffffff;
}

TEST_F(PanelRender, ThreeEventsOneSelected) {
  ScratchDir dir;
  std::string png = dir.file("panel.png");
  MotionEvent walk = event(10, arm, ITEM_TYPE_BONE);
  walk.assign[0] = ASSIGN_X | ASSIGN_WORLD;
  MotionEvent turn = event(70, box);
  turn.assign[3] = ASSIGN_H;
  storeEvents({walk, turn, event(130, camera, ITEM_TYPE_CAMERA)});
  instance->selectedEvent = 1;
  int32_t width = 0, height = 0;
  EXPECT_EQ(playScript("render " + png + "\nok\n"), ACTIVATE_OK);
  openPanel([&](hostsim::ToolkitPanel &panel) {
    width = hostsim::windowWidth(panel);
    height = hostsim::windowHeight(panel);
    return 0;
  });

  cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), width);
  EXPECT_EQ(cairo_image_surface_get_height(image), height);
  // Inside the rows, right of the names: the area is at (12, 257) in the panel.
  int x = 12 + 500, rowMiddle = hostsim::kTitleBarHeight + 257 + 20 + 10;
  EXPECT_EQ(pixelAt(image, x, rowMiddle), hostsim::paletteColour(PAL_ROW_BG));
  EXPECT_EQ(pixelAt(image, x, rowMiddle + 20), hostsim::paletteColour(PAL_SEL_BG));
  EXPECT_EQ(pixelAt(image, x, rowMiddle + 40), hostsim::paletteColour(PAL_ROW_BG));
  cairo_surface_destroy(image);
  EXPECT_FALSE(std::ifstream(png + ".part")) << "no temporary left behind";
}

}  // namespace

#endif
