/*
 * Turns a cairo surface into PNG bytes held in a string, by one of two encoders. pngBytes checks
 * the status of the context and then of the surface, and hands a fast request to fastPng, which
 * feeds libpng row by row. Where fastPng declines or fails, cairo's own writer does the work, so a
 * fast request can still yield the small packing.
 */
#include "hostsim/io/cairo_png.h"

#ifdef VESTROW_HAVE_CAIRO
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

#include "hostsim/diagnostics.h"

namespace hostsim {

namespace {

cairo_status_t appendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string *>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char *>(data), length);
}

// An image surface's pixels (RGB24, or ARGB32 with its alpha taken off) as RGB
// or RGBA rows through libpng; false when libpng fails or the surface is neither.
bool fastPng(cairo_surface_t *surface, std::string &bytes) {
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char *pixels = cairo_image_surface_get_data(surface);
  if (!pixels || width <= 0 || height <= 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so a libpng error that jumps back there skips no constructor or
  // destructor of this vector, and the early return still frees it.
  std::vector<unsigned char> row(static_cast<size_t>(width) * (alpha ? 4 : 3));
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &bytes, appendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  // With no filter each row goes to zlib as it is, which spares the filtering work at the price of
  // a larger file.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the stride in bytes, since cairo may pad them beyond width * 4.
    const auto *source =
        reinterpret_cast<const uint32_t *>(pixels + static_cast<size_t>(y) * stride);
    unsigned char *out = row.data();
    for (int x = 0; x < width; ++x) {
      uint32_t p = source[x];
      unsigned a = alpha ? p >> 24 : 255;
      unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // cairo stores ARGB32 colours multiplied by alpha, while PNG wants them plain. Adding a / 2
      // rounds to nearest: r 64 at a 128 gives (16320 + 64) / 128 = 128. Alpha 0 is left out, as
      // it would divide by zero.
      if (a != 255 && a != 0) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      *out++ = static_cast<unsigned char>(r);
      *out++ = static_cast<unsigned char>(g);
      *out++ = static_cast<unsigned char>(b);
      if (alpha) *out++ = static_cast<unsigned char>(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string pngBytes(cairo_t *cr, cairo_surface_t *surface, const std::string &what,
                     PngPacking packing) {
  std::string bytes;
  cairo_status_t status = cairo_status(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    status = cairo_surface_status(surface);
  }
  if (status == CAIRO_STATUS_SUCCESS && packing == PngPacking::Fast && fastPng(surface, bytes)) {
    return bytes;
  }
  // fastPng may have appended part of a file before failing, so cairo's writer must start from an
  // empty string.
  bytes.clear();
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Fault("drawing " + what + " failed: " + cairo_status_to_string(status));
  }
  return bytes;
}

}  // namespace hostsim

#endif
