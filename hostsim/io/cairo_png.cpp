/*
 * Encodes a drawn cairo surface as PNG in memory: cairo hands its output in chunks to a callback
 * that appends them to one string.
 */
#include "hostsim/io/cairo_png.h"

#ifdef VESTROW_HAVE_CAIRO
#include "hostsim/diagnostics.h"

namespace hostsim {

namespace {

cairo_status_t appendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string pngBytes(cairo_t *cr, cairo_surface_t *surface, const std::string &what) {
  std::string bytes;
  cairo_status_t status = cairo_status(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    // Drawing still pending is carried out first, so its errors show in the surface's status.
    cairo_surface_flush(surface);
    status = cairo_surface_status(surface);
  }
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  }
  // The first stage to fail is the one reported; bytes already gathered are dropped.
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Fault("drawing " + what + " failed: " + cairo_status_to_string(status));
  }
  return bytes;
}

}  // namespace hostsim

#endif
