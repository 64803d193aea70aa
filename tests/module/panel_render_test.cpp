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

class PanelRender : public PanelTest {
 protected:
  // The panel as PNG with its first event, driven by Box under `name`, opened
  // for editing; empty with `error` set when it did not render.
  std::string renderWithSourceNamed(const std::string &name, std::string &error) {
    scene.find(box)->name = name;
    // The event is stored before the panel opens, so that there is a first row to click.
    storeEvents({event(10, box)});
    std::string png;
    openPanel([&](hostsim::ToolkitPanel &panel) {
      std::string why;
      hostsim::ToolkitControl *edit = toolkit->find(panel, "Edit Event", why);
      // The rows start 20 pixels down the area and are 20 high, so y 30 is the middle of the first
      // one. The click selects the event that Edit Event then opens.
      EXPECT_TRUE(toolkit->userClickArea(panel, 0, 30, why)) << why;
      EXPECT_TRUE(edit && toolkit->userPress(*edit, why)) << why;
      // The control still holds the host's own bytes, even when they are not UTF-8.
      EXPECT_EQ(toolkit->shownText(ctl("objectListCtl")), name);
      // Drawn inside the callback, while the panel is open and in its editing state. Clearing png
      // on failure lets callers take an empty result as the error case.
      if (!hostsim::renderPanelPng(*toolkit, panel, png, error)) png.clear();
      return 0;
    });
    return png;
  }
};

// Reads one pixel as 0xRRGGBB. Rows are a stride apart, which may be more than four bytes times
// the width. Cairo stores a 32-bit pixel as a native integer, so memcpy gives the right channel
// order, and the mask drops the top byte: 0xff336699 becomes 0x336699.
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
  // Counted from zero, so the second row is the one expected in the selection colour.
  instance->selectedEvent = 1;
  int32_t width = 0, height = 0;
  EXPECT_EQ(playScript("render " + png + "\nok\n"), ACTIVATE_OK);
  // The script has closed its panel by now; this one is opened only to learn the window size the
  // picture must have.
  openPanel([&](hostsim::ToolkitPanel &panel) {
    width = hostsim::windowWidth(panel);
    height = hostsim::windowHeight(panel);
    return 0;
  });

  cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
  // Cairo reports a failed load through the status of the surface it returns, not through a null
  // pointer, so this comes before any pixel is read.
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), width);
  EXPECT_EQ(cairo_image_surface_get_height(image), height);
  // Inside the rows, right of the names: the area is at (12, 257) in the panel.
  int x = 12 + 500, rowMiddle = hostsim::kTitleBarHeight + 257 + 20 + 10;
  // Rows are 20 pixels apart, so the three samples fall in the middle of events 0, 1 and 2.
  EXPECT_EQ(pixelAt(image, x, rowMiddle), hostsim::paletteColour(PAL_ROW_BG));
  EXPECT_EQ(pixelAt(image, x, rowMiddle + 20), hostsim::paletteColour(PAL_SEL_BG));
  EXPECT_EQ(pixelAt(image, x, rowMiddle + 40), hostsim::paletteColour(PAL_ROW_BG));
  cairo_surface_destroy(image);
  EXPECT_FALSE(std::ifstream(png + ".part")) << "no temporary left behind";
}

// Reads PNG bytes back into an image surface.
cairo_surface_t *decode(const std::string &png) {
  struct Reader {
    const std::string &bytes;
    size_t at = 0;
  } reader{png};
  // Cairo takes a plain function pointer, so the lambda captures nothing and reaches the bytes and
  // the read position through the closure.
  return cairo_image_surface_create_from_png_stream(
      [](void *closure, unsigned char *data, unsigned int length) {
        auto *r = static_cast<Reader *>(closure);
        // at never passes the size, so the subtraction cannot wrap. With 100 bytes, 90 of them
        // read, a request for 20 finds 10 left and fails.
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

// Whether two images agree on every pixel of the rows [top, bottom).
bool sameRows(cairo_surface_t *a, cairo_surface_t *b, int top, int bottom) {
  // The width comes from the first image alone, so both must be equally wide and have at least
  // bottom rows.
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(a); ++x) {
      if (pixelAt(a, x, y) != pixelAt(b, x, y)) return false;
    }
  }
  return true;
}

TEST_F(PanelRender, NamesInTheHostsCodePageAreDrawnAndTheRestOfThePanelToo) {
  std::string error;
  std::string plain = renderWithSourceNamed("Baton", error);
  ASSERT_FALSE(plain.empty()) << error;
  std::string latin = renderWithSourceNamed("B\xe2ton", error);  // not UTF-8
  ASSERT_FALSE(latin.empty()) << error;
  cairo_surface_t *a = decode(plain);
  cairo_surface_t *b = decode(latin);
  ASSERT_EQ(cairo_surface_status(b), CAIRO_STATUS_SUCCESS);
  int height = cairo_image_surface_get_height(a);
  EXPECT_FALSE(sameRows(a, b, 0, height)) << "the accent is drawn";
  // A cairo context given invalid UTF-8 enters an error state and ignores later drawing, which
  // would leave this strip different.
  EXPECT_TRUE(sameRows(a, b, height - hostsim::kButtonStripHeight, height))
      << "drawing goes on past the name to the OK and Cancel buttons";
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
}

TEST_F(PanelRender, APanelTooLargeForAPictureIsAnError) {
  std::string png, error, expected;
  openPanel([&](hostsim::ToolkitPanel &panel) {
    // The window adds 66 pixels to the set height, which gives the 40066 in the message, beyond
    // the 32767 limit.
    panel.setHeight = 40000;
    EXPECT_FALSE(hostsim::renderPanelPng(*toolkit, panel, png, error));
    expected = "the panel is " + std::to_string(hostsim::windowWidth(panel)) +
               " x 40066 pixels, more than a picture holds (32767 a side)";
    return 0;
  });
  EXPECT_EQ(error, expected);
}

}  // namespace

#endif
