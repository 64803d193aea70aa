// A cairo drawing that ends as the bytes of a PNG, SVG or PDF file. cairo
// stops drawing at the first call it refuses and says so only in its status,
// and a vector surface may fail as late as when it is finished, so the status
// of the drawing and of the surface are checked before any byte is kept.
#pragma once

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <memory>
#include <string>

#include "tools/plot/plot_chart.h"

namespace tools {

class ChartSurface {
 public:
  // A drawing of `width` by `height` pixels (points for PDF); `title` names a
  // PDF document (taken as host text when it is no UTF-8, as chart texts are).
  ChartSurface(ChartFormat format, int width, int height, const std::string &title);
  ~ChartSurface();
  ChartSurface(const ChartSurface &) = delete;
  ChartSurface &operator=(const ChartSurface &) = delete;

  cairo_t *context() { return cr_; }
  // The file's bytes; throws a Fault "drawing the chart failed: why" when any
  // call of the drawing failed.
  std::string finish();

 private:
  static cairo_status_t append(void *closure, const unsigned char *data, unsigned int length);

  ChartFormat format_;
  std::string bytes_;
  cairo_surface_t *surface_ = nullptr;
  cairo_t *cr_ = nullptr;
};

}  // namespace tools
#endif
