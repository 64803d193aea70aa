/*
 * Lets a caller draw on context() and then take the finished file from finish(), once. SVG and PDF
 * bytes arrive through append() into bytes_, while a PNG is encoded from the image at the end. A
 * refused cairo call is not reported until finish() reads the status.
 */
#include "tools/plot/chart_surface.h"

#ifdef VESTROW_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <new>
#include <utility>

#include "hostsim/diagnostics.h"
#include "hostsim/io/cairo_png.h"
#include "hostsim/text/host_text.h"

namespace tools {

namespace {

[[noreturn]] void failed(const std::string &why) {
  throw hostsim::Fault("drawing the chart failed: " + why);
}

}  // namespace

ChartSurface::ChartSurface(ChartFormat format, int width, int height, const std::string &title)
    : format_(format) {
  switch (format) {
    case ChartFormat::Png:
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      break;
    case ChartFormat::Svg:
      // cairo keeps the address of bytes_, so the object must stay in place while the surface
      // lives.
      surface_ = cairo_svg_surface_create_for_stream(append, &bytes_, width, height);
      // Sized in pixels, as the PNG is, rather than in points.
      cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
      break;
    case ChartFormat::Pdf:
      surface_ = cairo_pdf_surface_create_for_stream(append, &bytes_, width, height);
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                     hostsim::hostTextToUtf8(title).c_str());
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "vestrow-host");
      break;
  }
  cr_ = cairo_create(surface_);
}

// bytes_ is still alive here, so a surface that was never finished can write its remaining output
// while being destroyed.
ChartSurface::~ChartSurface() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// cairo is C code that no exception may cross, so a failed allocation becomes a status.
cairo_status_t ChartSurface::append(void *closure, const unsigned char *data, unsigned int length) {
  try {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc &) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

std::string ChartSurface::finish() {
  if (format_ == ChartFormat::Png) {
    return hostsim::pngBytes(cr_, surface_, "the chart");
  }
  cairo_status_t status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) {
    // A vector file is written out as it is finished.
    cairo_surface_finish(surface_);
    status = cairo_surface_status(surface_);
  }
  if (status != CAIRO_STATUS_SUCCESS) failed(cairo_status_to_string(status));
  return std::move(bytes_);
}

}  // namespace tools
#endif
