// The panel as a PNG picture: a window with a title bar, the panel's controls
// drawn by the toolkit, the area controls painted by their own draw callbacks
// through the drawing operations, and the OK and Cancel buttons. Every text is
// host text, drawn as the host's code page shows it. Needs cairo; a build
// without it (the Windows one) reports that it cannot make PNG pictures.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/panel/panel_toolkit.h"

namespace hostsim {

// Whether this build can write PNG files.
bool canRenderPng();

// Draws `panel` (which must be open, since areas are painted by their
// callbacks) as the bytes of a PNG file. A drawing that fails in any way (a
// panel too large for a picture, cairo refusing a call, a build without cairo)
// is no picture: it throws a Fault that says why.
// `fast` packs it for showing at once rather than for keeping (cairo_png.h).
std::string renderPanelPng(PanelToolkit &toolkit, ToolkitPanel &panel, bool fast = false);

// The largest picture side cairo draws.
constexpr int32_t kMaxPictureSide = 32767;

// The picture's size for a panel: the panel with the title bar and button strip.
int32_t windowWidth(const ToolkitPanel &panel);
int32_t windowHeight(const ToolkitPanel &panel);
// Where panel coordinates start in the picture.
constexpr int32_t kTitleBarHeight = 26;
constexpr int32_t kButtonStripHeight = 40;

// The colour a palette code is drawn in, as 0xRRGGBB.
uint32_t paletteColour(int32_t code);

}  // namespace hostsim
