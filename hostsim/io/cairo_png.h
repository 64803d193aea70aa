// A finished cairo drawing as the bytes of a PNG file. cairo stops drawing at
// the first call it refuses (a text that is no UTF-8, a size it cannot hold)
// and says so only in its status, so the status of the drawing and of its
// surface are checked before any byte is made.
#pragma once

#ifdef VESTROW_HAVE_CAIRO
#include <cairo.h>

#include <string>

namespace hostsim {

// How a PNG is packed: as small as cairo makes it (for files), or fast, for
// a picture shown at once and then dropped (the studio's panel after each
// click): the least compression and one cheap filter, a few times faster.
enum class PngPacking { Small, Fast };

// The PNG bytes of `surface` after drawing through `cr`. When any call of the
// drawing failed, throws a Fault "drawing WHAT failed: " and cairo's reason.
std::string pngBytes(cairo_t *cr, cairo_surface_t *surface, const std::string &what,
                     PngPacking packing = PngPacking::Small);

}  // namespace hostsim
#endif
