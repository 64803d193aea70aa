// PNG bytes read back into an image, for tests that look at pixels.
#pragma once

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

struct PngImage {
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface{nullptr,
                                                                        cairo_surface_destroy};
  bool ok() const { return surface && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface.get()); }
  int height() const { return cairo_image_surface_get_height(surface.get()); }
  // 0xRRGGBB at (x, y).
  uint32_t pixel(int x, int y) const;
  // Whether some pixel of the box [x0, x1) x [y0, y1) has a colour `wanted` takes.
  bool any(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)> &wanted) const;
};

PngImage decodePng(const std::string &bytes);
PngImage readPng(const std::string &path);

}  // namespace testing_support
#endif
