/*
 * Draws an open panel as a PNG picture: window background and title bar first, then the controls
 * in creation order, then the OK and Cancel buttons. Drawing goes through Canvas, which adds a
 * movable origin to each coordinate, so controls can be drawn in panel coordinates and the window
 * parts in picture coordinates. Canvas is also the sink handed to the toolkit when a drawing
 * area's callback paints. The palette and the window size are built with or without cairo; without
 * it, rendering throws a Fault, and canRenderPng() tells callers which build they have.
 */
#include "hostsim/panel/panel_render.h"

#include <algorithm>
#include <cstdio>

#include "hostsim/diagnostics.h"
#include "hostsim/io/cairo_png.h"
#include "hostsim/panel/panel_geometry.h"
#include "hostsim/text/host_text.h"

namespace hostsim {

// Row backgrounds near white, text near black, the selected row white on blue:
// every pairing the event list uses keeps a strong contrast.
uint32_t paletteColour(int32_t code) {
  // Colours are 0xRRGGBB, the layout Canvas::colour() takes apart.
  switch (code) {
    case PAL_ROW_BG:
      return 0xf7f7f4;
    case PAL_TEXT:
      return 0x1f2328;
    case PAL_SEL_TEXT:
      return 0xffffff;
    case PAL_SEL_BG:
      return 0x2f6db3;
    default:
      return 0xff00ff;  // a code the toolkit does not know shows loudly
  }
}

int32_t windowWidth(const ToolkitPanel &panel) {
  // The floor of 200 is what the two window buttons need, each 90 wide with a gap of 10. In a
  // narrower window okButton() would start left of the picture's edge.
  return std::max<int32_t>(panel.width(), 200);
}

int32_t windowHeight(const ToolkitPanel &panel) {
  // The sum is made in 64 bits and then capped, so a huge panel height cannot wrap to a small or
  // negative one. renderPanelPng() can then refuse it by size. A negative panel height counts as
  // zero.
  int64_t height =
      int64_t{kTitleBarHeight} + std::max<int32_t>(panel.height(), 0) + kButtonStripHeight;
  return static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
}

#ifndef VESTROW_HAVE_CAIRO

bool canRenderPng() {
  return false;
}

std::string renderPanelPng(PanelToolkit &, ToolkitPanel &, bool) {
  throw Fault("PNG output is not available in this build (it has no cairo)");
}

#else

namespace {

// The toolkit measures 7 pixels per character; this size gives the monospace
// font that advance.
constexpr double kFontSize = 11.6;
// A monospace face is needed because control widths are reckoned at a fixed advance per character.
// If the family is not installed, cairo picks another, and text may then no longer fit its
// control.
const char *const kFont = "DejaVu Sans Mono";

constexpr uint32_t kWindowBg = 0xd5d6d8;
constexpr uint32_t kTitleBg = 0x3b3f46;
constexpr uint32_t kTitleText = 0xf2f2f2;
constexpr uint32_t kInk = 0x1f2328;
constexpr uint32_t kFieldBg = 0xfcfcfc;
constexpr uint32_t kFieldBorder = 0x80848a;
constexpr uint32_t kButtonBg = 0xeceded;
constexpr uint32_t kButtonTop = 0xf8f8f8;
constexpr uint32_t kButtonBorder = 0x878a90;
constexpr uint32_t kOnBg = 0x2f6db3;
constexpr uint32_t kOnText = 0xffffff;
constexpr uint32_t kAreaBg = 0xe4e7eb;
constexpr uint32_t kShadow = 0x8d9096;
constexpr uint32_t kLight = 0xf4f4f4;
constexpr uint32_t kGroove = 0xa9acb1;

// Owns one cairo surface and its context. The shape and text methods take coordinates relative to
// the current origin.
class Canvas : public DrawSink {
 public:
  Canvas(int32_t width, int32_t height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, kFontSize);
    cairo_font_options_t *options = cairo_font_options_create();
    // Hinted metrics round each character's advance to whole pixels, which keeps text in step with
    // the toolkit's whole-pixel measure.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr_, options);
    // The context has taken its own copy of the options, so they can be freed at once.
    cairo_font_options_destroy(options);
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    ascent_ = extents.ascent;
    textHeight_ = extents.ascent + extents.descent;
  }
  ~Canvas() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // A copy would destroy the same surface and context a second time.
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  // Panel coordinates start below the title bar.
  void setOrigin(double x, double y) { ox_ = x, oy_ = y; }

  void colour(uint32_t rgb) {
    cairo_set_source_rgb(cr_, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
  }
  void box(uint32_t rgb, double x, double y, double w, double h) {
    // Module callbacks reach this through fillBox() with sizes of their own, and cairo would draw
    // a negative width leftwards from x.
    if (w <= 0 || h <= 0) return;
    colour(rgb);
    cairo_rectangle(cr_, ox_ + x, oy_ + y, w, h);
    cairo_fill(cr_);
  }
  // A one-pixel frame inside (x, y, w, h).
  void frame(uint32_t rgb, double x, double y, double w, double h) {
    if (w <= 1 || h <= 1) return;
    colour(rgb);
    cairo_set_line_width(cr_, 1.0);
    // A one-pixel stroke is centred on its path, so the path runs through pixel centres. With the
    // origin at 0, a frame at x 4 and 12 wide runs from 4.5 to 15.5 and fills columns 4 and 15
    // sharply.
    cairo_rectangle(cr_, ox_ + x + 0.5, oy_ + y + 0.5, w - 1, h - 1);
    cairo_stroke(cr_);
  }
  void roundedBox(uint32_t fill, uint32_t border, double x, double y, double w, double h,
                  double r = 3) {
    if (w <= 2 || h <= 2) return;
    double left = ox_ + x + 0.5, top = oy_ + y + 0.5, right = left + w - 1, bottom = top + h - 1;
    // Showing text leaves a current point behind. Without a new sub-path, the first arc would be
    // joined to it by a stray line.
    cairo_new_sub_path(cr_);
    // The four arcs go clockwise from the top right corner, with angles in radians, and cairo
    // joins them with the straight sides.
    cairo_arc(cr_, right - r, top + r, r, -1.5708, 0);
    cairo_arc(cr_, right - r, bottom - r, r, 0, 1.5708);
    cairo_arc(cr_, left + r, bottom - r, r, 1.5708, 3.14159);
    cairo_arc(cr_, left + r, top + r, r, 3.14159, 4.71239);
    cairo_close_path(cr_);
    colour(fill);
    // Keeps the path, so that the border stroke below follows the same outline.
    cairo_fill_preserve(cr_);
    colour(border);
    cairo_set_line_width(cr_, 1.0);
    cairo_stroke(cr_);
  }
  void line(uint32_t rgb, double x0, double y0, double x1, double y1) {
    colour(rgb);
    cairo_set_line_width(cr_, 1.0);
    cairo_move_to(cr_, ox_ + x0 + 0.5, oy_ + y0 + 0.5);
    cairo_line_to(cr_, ox_ + x1 + 0.5, oy_ + y1 + 0.5);
    cairo_stroke(cr_);
  }
  void triangleDown(uint32_t rgb, double cx, double cy) {
    colour(rgb);
    cairo_move_to(cr_, ox_ + cx - 3.5, oy_ + cy - 2);
    cairo_line_to(cr_, ox_ + cx + 3.5, oy_ + cy - 2);
    cairo_line_to(cr_, ox_ + cx, oy_ + cy + 3);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }
  // The offsets fit the 12-pixel check box whose top left is (x, y).
  void tick(uint32_t rgb, double x, double y) {
    colour(rgb);
    cairo_set_line_width(cr_, 2.0);
    cairo_move_to(cr_, ox_ + x + 2.5, oy_ + y + 6.5);
    cairo_line_to(cr_, ox_ + x + 5, oy_ + y + 9.5);
    cairo_line_to(cr_, ox_ + x + 10, oy_ + y + 2.5);
    cairo_stroke(cr_);
  }
  // Host text with its top left at (x, y).
  void text(uint32_t rgb, const std::string &s, double x, double y) {
    if (s.empty()) return;
    colour(rgb);
    // Cairo places text by its baseline, so the ascent is added to get there from the top.
    cairo_move_to(cr_, ox_ + x, oy_ + y + ascent_);
    cairo_show_text(cr_, hostTextToUtf8(s).c_str());
  }
  // Text centred vertically in a row of height h that starts at y.
  void rowText(uint32_t rgb, const std::string &s, double x, double y, double h = kRowHeight) {
    text(rgb, s, x, y + (h - textHeight_) / 2);
  }
  // Measures the advance rather than the inked extent, so trailing spaces count when text is
  // centred or right-aligned.
  double width(const std::string &s) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, hostTextToUtf8(s).c_str(), &extents);
    return extents.x_advance;
  }
  void clip(double x, double y, double w, double h) {
    // Clips can only shrink, so the state is saved here and unclip() restores it. Every clip()
    // needs its unclip(); colour and line width set in between are undone too, but the origin is
    // not.
    cairo_save(cr_);
    cairo_rectangle(cr_, ox_ + x, oy_ + y, w, h);
    cairo_clip(cr_);
  }
  void unclip() { cairo_restore(cr_); }

  // The module's drawing operations, in palette codes.
  void plotPixel(int32_t code, int32_t x, int32_t y) override {
    box(paletteColour(code), x, y, 1, 1);
  }
  void fillBox(int32_t code, int32_t x, int32_t y, int32_t w, int32_t h) override {
    box(paletteColour(code), x, y, w, h);
  }
  void writeText(const std::string &s, int32_t code, int32_t x, int32_t y) override {
    text(paletteColour(code), s, x, y);
  }

  // The picture as PNG bytes; throws a Fault when any drawing call failed.
  std::string png(PngPacking packing) { return pngBytes(cr_, surface_, "the panel", packing); }

 private:
  // The surface must stay declared before the context: members are initialised in this order, and
  // the context is created from the surface.
  cairo_surface_t *surface_;
  cairo_t *cr_;
  double ox_ = 0, oy_ = 0;
  double ascent_ = 0, textHeight_ = 0;
};

// A number for a field: whole values keep one decimal so they read as reals.
std::string fieldNumber(double value) {
  char text[64];
  if (value == static_cast<double>(static_cast<long long>(value)) && value > -1e15 &&
      value < 1e15) {
    std::snprintf(text, sizeof text, "%.1f", value);
  } else {
    // Six significant digits: 0.1234567 reads "0.123457" and 1234567.5 reads "1.23457e+06".
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

void raisedButton(Canvas &c, const std::string &label, int32_t x, int32_t y, int32_t w, int32_t h,
                  bool on) {
  c.roundedBox(on ? kOnBg : kButtonBg, on ? 0x1f4f86 : kButtonBorder, x + 1, y + 1, w - 2, h - 2);
  if (!on) c.line(kButtonTop, x + 4, y + 2, x + w - 5, y + 2);
  double tw = c.width(label);
  // A label wider than the button spills equally over both sides, as nothing clips it here.
  c.rowText(on ? kOnText : kInk, label, x + (w - tw) / 2, y, h);
}

// A sunken white field with its text.
void field(Canvas &c, const std::string &text, int32_t x, int32_t y, int32_t w, bool alignRight,
           bool arrow) {
  c.box(kFieldBg, x, y + 1, w, kRowHeight - 2);
  c.frame(kFieldBorder, x, y + 1, w, kRowHeight - 2);
  // A popup's arrow takes the last 13 pixels, so "(none)" still fits a 60-pixel field.
  int32_t room = w - 8 - (arrow ? 13 : 0);
  // In a 60-pixel field with an arrow the clip ends at x + 46, just where six characters of 7
  // pixels starting at x + 4 end.
  c.clip(x + 1, y + 1, w - 2 - (arrow ? 13 : 0), kRowHeight - 2);
  double tw = c.width(text);
  // Right-aligned text ends 4 pixels before the field's edge. When it is too long its start moves
  // left and is clipped: in a 60-pixel field, text 63 wide starts at x - 7, so a long number loses
  // its leading digits.
  c.rowText(kInk, text, alignRight ? x + 4 + room - tw : x + 4, y);
  c.unclip();
  if (arrow) {
    c.line(0xc4c6ca, x + w - 13, y + 4, x + w - 13, y + kRowHeight - 5);
    c.triangleDown(kInk, x + w - 7, y + kRowHeight / 2.0);
  }
}

void drawControl(Canvas &c, PanelToolkit &toolkit, ToolkitControl &ctl) {
  int32_t x = ctl.x, y = ctl.y, w = ctl.w, h = ctl.h;
  int32_t fx = x + ctl.labelWidth;  // where the control proper starts, after its label
  int32_t fw = w - ctl.labelWidth;
  // Labels with a reserved column are drawn here. Text, Bool and the two button kinds place their
  // label themselves below.
  if (ctl.labelWidth > 0) c.rowText(kInk, ctl.label, x + 4, y);
  switch (ctl.kind) {
    case ControlKind::Text:
      c.rowText(kInk, ctl.label, x + 4, y);
      for (size_t i = 0; i < ctl.texts.size(); ++i) {
        c.rowText(kInk, ctl.texts[i], x + 4, y + kRowHeight * static_cast<int32_t>(i + 1));
      }
      break;
    case ControlKind::Choice: {
      c.box(kButtonBg, fx, y + 1, fw, h - 2);
      for (size_t i = 0; i < ctl.texts.size(); ++i) {
        PanelRect option = choiceOption(ctl, i);
        // The value is the index of the chosen option; one outside the list leaves every option
        // unmarked.
        bool chosen = ctl.intValue == static_cast<intptr_t>(i);
        if (chosen) c.box(kOnBg, option.x, y + 1, option.w, h - 2);
        if (i > 0) c.line(kFieldBorder, option.x, y + 1, option.x, y + h - 2);
        // Five pixels is half the padding choiceOption() adds to the text's width, so the text
        // sits centred in its option.
        c.rowText(chosen ? kOnText : kInk, ctl.texts[i], option.x + 5, y, h);
      }
      c.frame(kFieldBorder, fx, y + 1, fw, h - 2);
      break;
    }
    case ControlKind::Popup:
    case ControlKind::ItemList:
      field(c, toolkit.shownText(ctl), fx, y, fw, false, true);
      break;
    case ControlKind::MiniSlider: {
      PanelRect number = sliderField(ctl);
      // The number is shown as it is, even outside the range; only the knob is held to the groove.
      field(c, std::to_string(ctl.intValue), number.x, number.y, number.w, true, false);
      ToolkitControl::Range range = ctl.sliderRange();
      double lowest = static_cast<double>(range.lowest);
      double highest = static_cast<double>(range.highest);
      SliderGroove groove = sliderGroove(ctl);
      int32_t gx0 = groove.x0, gx1 = groove.x1;
      int32_t gy = y + kRowHeight / 2;
      c.box(kGroove, gx0, gy - 1, gx1 - gx0, 3);
      // The reverse of sliderValueAt(): value 25 in a range of 0 to 50 gives 0.5, which puts the
      // knob at 220 on a groove from 170 to 270. An empty range leaves it at the left end instead
      // of dividing by zero.
      double t = highest > lowest
                     ? (static_cast<double>(ctl.intValue) - lowest) / (highest - lowest)
                     : 0.0;
      t = std::min(1.0, std::max(0.0, t));
      double kx = gx0 + t * (gx1 - gx0);
      c.roundedBox(kButtonBg, kButtonBorder, kx - 4, y + 3, 9, kRowHeight - 6, 2);
      break;
    }
    case ControlKind::Float: {
      PanelRect number = floatField(ctl);
      field(c, fieldNumber(ctl.floatValue), number.x, number.y, number.w, true, false);
      break;
    }
    case ControlKind::Bool:
      c.box(kFieldBg, x + 4, y + 4, 12, 12);
      c.frame(kFieldBorder, x + 4, y + 4, 12, 12);
      if (ctl.intValue) c.tick(kOnBg, x + 4, y + 4);
      c.rowText(kInk, ctl.label, x + 22, y);
      break;
    case ControlKind::BoolButton:
      raisedButton(c, ctl.label, x, y, w, h, ctl.intValue != 0);
      break;
    case ControlKind::Button:
      raisedButton(c, ctl.label, x, y, w, h, false);
      break;
    case ControlKind::Area:
      // Sunken: dark above and left, light below and right; the callback paints inside.
      c.box(kAreaBg, x, y, w, h);
      c.line(kShadow, x, y, x + w - 1, y);
      c.line(kShadow, x, y, x, y + h - 1);
      c.line(kLight, x, y + h - 1, x + w - 1, y + h - 1);
      c.line(kLight, x + w - 1, y, x + w - 1, y + h - 1);
      c.frame(0xb7babf, x + 1, y + 1, w - 2, h - 2);
      c.box(kAreaBg, ctl.areaX(), ctl.areaY(), ctl.areaW(), ctl.areaH());
      // Keeps whatever the callback draws inside the area, so it cannot paint over the border or
      // neighbouring controls.
      c.clip(ctl.areaX(), ctl.areaY(), ctl.areaW(), ctl.areaH());
      toolkit.paintArea(ctl, &c);
      c.unclip();
      break;
  }
}

}  // namespace

bool canRenderPng() {
  return true;
}

std::string renderPanelPng(PanelToolkit &toolkit, ToolkitPanel &panel, bool fast) {
  if (panel.destroyed || !panel.open) {
    throw Fault("the panel is not open; it can be rendered only while the script plays");
  }
  int32_t width = windowWidth(panel);
  int32_t height = windowHeight(panel);
  // Checked before the canvas is made, so an oversized panel gets a clear message and no surface
  // is allocated for it.
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    throw Fault("the panel is " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than a picture holds (" + std::to_string(kMaxPictureSide) +
                " a side)");
  }
  Canvas c(width, height);

  c.setOrigin(0, 0);
  c.box(kWindowBg, 0, 0, width, height);
  c.box(kTitleBg, 0, 0, width, kTitleBarHeight);
  c.rowText(kTitleText, panel.title, 10, 3);

  c.setOrigin(0, kTitleBarHeight);
  // Creation order matters: a later control covers an earlier one, matching hitTest(), which picks
  // the last one at a point.
  for (const auto &control : panel.controls) {
    if (!control->erased) drawControl(c, toolkit, *control);
  }

  // OK and Cancel, right-aligned in the strip below the panel.
  int32_t stripTop = kTitleBarHeight + panel.height();
  c.setOrigin(0, stripTop);
  c.line(0xb0b3b8, 0, 0, width - 1, 0);
  c.line(kLight, 0, 1, width - 1, 1);
  // The button rectangles already include the title bar's height, so the origin must return to the
  // picture's corner.
  c.setOrigin(0, 0);
  for (auto [label, r] :
       {std::pair{"Cancel", cancelButton(panel)}, std::pair{"OK", okButton(panel)}}) {
    raisedButton(c, label, r.x, r.y, r.w, r.h, false);
  }

  // A failed cairo call does not stop the drawing above; it surfaces here as a Fault.
  return c.png(fast ? PngPacking::Fast : PngPacking::Small);
}

#endif

}  // namespace hostsim
