/*
 * Decodes PNG data with Cairo, from memory or from a file, and looks up pixel colours in the
 * result. Callers check ok() before they ask for pixels, because a failed decode still returns an
 * image.
 */
#include "tests/support/png_image.h"

#ifdef VESTROW_HAVE_CAIRO
#include <cstring>

namespace testing_support {

uint32_t PngImage::pixel(int x, int y) const {
  // Rows are a stride apart, which may exceed 4 bytes times the width: with stride 40, pixel (3,
  // 2) starts at byte 92.
  const unsigned char *row =
      cairo_image_surface_get_data(surface.get()) +
      static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.get());
  uint32_t argb;
  std::memcpy(&argb, row + 4 * x, 4);
  // Drops the top byte, leaving 0xRRGGBB.
  return argb & 0xffffff;
}

bool PngImage::any(int x0, int y0, int x1, int y1,
                   const std::function<bool(uint32_t)> &wanted) const {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (wanted(pixel(x, y))) return true;
    }
  }
  return false;
}

PngImage decodePng(const std::string &bytes) {
  struct Reader {
    const std::string &bytes;
    size_t at = 0;
  } reader{bytes};
  PngImage image;
  image.surface.reset(cairo_image_surface_create_from_png_stream(
      [](void *closure, unsigned char *data, unsigned int length) {
        auto *r = static_cast<Reader *>(closure);
        // The position never passes the size, so this subtraction cannot wrap; a truncated PNG
        // ends in a read error.
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader));
  return image;
}

PngImage readPng(const std::string &path) {
  PngImage image;
  image.surface.reset(cairo_image_surface_create_from_png(path.c_str()));
  return image;
}

}  // namespace testing_support
#endif
