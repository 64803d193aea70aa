/*
 * Works out where the parts of a panel's controls and its two window buttons stand, and turns a
 * pointer position into the part under it. Control rectangles are in panel coordinates, which
 * start below the title bar, while the OK and Cancel rectangles and the one hitTest() returns are
 * in picture coordinates. The renderer takes its slider, float, choice and window button
 * rectangles from these same functions, so changing a size here moves both the picture and what a
 * click hits.
 */
#include "hostsim/panel/panel_geometry.h"

#include <algorithm>
#include <cmath>

#include "hostsim/panel/panel_render.h"

namespace hostsim {

namespace {

constexpr int32_t kSliderFieldWidth = 60;
constexpr int32_t kSliderGrooveGap = 10;    // between the field and the groove
constexpr int32_t kSliderGrooveMargin = 8;  // after the groove
constexpr int32_t kFloatFieldInset = 7;
constexpr int32_t kFloatFieldTrim = 10;  // the field is this much narrower than the body
constexpr int32_t kChoicePadding = 10;
constexpr int32_t kWindowButtonWidth = 90;
constexpr int32_t kWindowButtonHeight = 24;
constexpr int32_t kWindowButtonTop = 9;

PanelRect inWindow(PanelRect r) {
  r.y += kTitleBarHeight;
  return r;
}

bool isShownAt(const ToolkitControl &c, int32_t x, int32_t y) {
  return !c.erased && PanelRect{c.x, c.y, c.w, c.h}.contains(x, y);
}

}  // namespace

PanelRect controlBody(const ToolkitControl &c) {
  return {c.x + c.labelWidth, c.y, c.w - c.labelWidth, c.h};
}

PanelRect sliderField(const ToolkitControl &c) {
  PanelRect body = controlBody(c);
  return {body.x, body.y, kSliderFieldWidth, kRowHeight};
}

SliderGroove sliderGroove(const ToolkitControl &c) {
  PanelRect body = controlBody(c);
  // For a body at x 100 that is 178 wide, the groove runs from 170 to 270. A narrow body can put
  // x1 at or left of x0, which callers have to expect.
  return {body.x + kSliderFieldWidth + kSliderGrooveGap, body.x + body.w - kSliderGrooveMargin};
}

intptr_t sliderValueAt(const ToolkitControl &c, int32_t x) {
  ToolkitControl::Range range = c.sliderRange();
  auto lowest = static_cast<double>(range.lowest);
  auto highest = static_cast<double>(range.highest);
  SliderGroove groove = sliderGroove(c);
  // Without a range or a groove there is nothing to divide by, so the slider keeps its present
  // value.
  if (!(highest > lowest) || groove.x1 <= groove.x0) return c.intValue;
  double t = static_cast<double>(x - groove.x0) / (groove.x1 - groove.x0);
  // A pointer past either end counts as that end. With a groove from 170 to 270 and a range of 0
  // to 50, x 220 gives 25 and x 300 gives 50.
  t = std::min(1.0, std::max(0.0, t));
  return static_cast<intptr_t>(std::llround(lowest + t * (highest - lowest)));
}

PanelRect floatField(const ToolkitControl &c) {
  PanelRect body = controlBody(c);
  return {body.x + kFloatFieldInset, body.y, body.w - kFloatFieldTrim, kRowHeight};
}

PanelRect choiceOption(const ToolkitControl &c, size_t index) {
  PanelRect body = controlBody(c);
  int32_t x = body.x;
  for (size_t i = 0; i < index && i < c.texts.size(); ++i) {
    x += textWidth(c.texts[i]) + kChoicePadding;
  }
  // An index past the last option gets zero width, so contains() is false for every point.
  int32_t w = index < c.texts.size() ? textWidth(c.texts[index]) + kChoicePadding : 0;
  return {x, body.y, w, c.h};
}

PanelRect okButton(const ToolkitPanel &panel) {
  int32_t top = kTitleBarHeight + panel.height() + kWindowButtonTop;
  // OK stands left of Cancel: in a window 300 wide it spans 100 to 190, and Cancel spans 200 to
  // 290.
  return {windowWidth(panel) - 2 * (kWindowButtonWidth + 10), top, kWindowButtonWidth,
          kWindowButtonHeight};
}

PanelRect cancelButton(const ToolkitPanel &panel) {
  int32_t top = kTitleBarHeight + panel.height() + kWindowButtonTop;
  return {windowWidth(panel) - (kWindowButtonWidth + 10), top, kWindowButtonWidth,
          kWindowButtonHeight};
}

PanelHit hitTest(ToolkitPanel &panel, int32_t x, int32_t y) {
  PanelHit hit;
  if (okButton(panel).contains(x, y)) {
    hit.part = HitPart::Ok;
    hit.rect = okButton(panel);
    return hit;
  }
  if (cancelButton(panel).contains(x, y)) {
    hit.part = HitPart::Cancel;
    hit.rect = cancelButton(panel);
    return hit;
  }
  int32_t px = x, py = y - kTitleBarHeight;
  ToolkitControl *top = nullptr;
  for (const auto &c : panel.controls) {
    // Later controls overwrite earlier ones, so the last match wins. Only that control is examined
    // further: a miss on its parts, such as a click on a popup's label, yields Nothing even if
    // another control lies beneath.
    if (isShownAt(*c, px, py)) top = c.get();
  }
  if (!top) return hit;
  ToolkitControl &c = *top;
  // Returns a copy of `hit`, so option, value and the area point must be set before this is
  // called.
  auto found = [&](HitPart part, PanelRect rect) {
    hit.part = part;
    hit.control = &c;
    hit.rect = inWindow(rect);
    return hit;
  };
  switch (c.kind) {
    case ControlKind::Button:
    case ControlKind::BoolButton:
      return found(HitPart::Button, {c.x, c.y, c.w, c.h});
    case ControlKind::Bool:
      return found(HitPart::Switch, {c.x, c.y, c.w, c.h});
    case ControlKind::Choice:
      for (size_t i = 0; i < c.texts.size(); ++i) {
        if (choiceOption(c, i).contains(px, py)) {
          hit.option = i;
          return found(HitPart::Option, choiceOption(c, i));
        }
      }
      return hit;
    case ControlKind::Popup:
    case ControlKind::ItemList:
      if (!controlBody(c).contains(px, py)) return hit;
      return found(HitPart::Menu, controlBody(c));
    case ControlKind::Float:
      if (!floatField(c).contains(px, py)) return hit;
      return found(HitPart::Field, floatField(c));
    case ControlKind::MiniSlider: {
      if (sliderField(c).contains(px, py)) return found(HitPart::Field, sliderField(c));
      SliderGroove groove = sliderGroove(c);
      // The knob stands half its width past either end of the groove.
      if (px < groove.x0 - 5 || px > groove.x1 + 5) return hit;
      // In the 5-pixel overhang the value is held at the nearer end of the range.
      hit.value = sliderValueAt(c, px);
      return found(HitPart::Groove, {groove.x0, c.y, groove.x1 - groove.x0, c.h});
    }
    case ControlKind::Area: {
      PanelRect area{c.areaX(), c.areaY(), c.areaW(), c.areaH()};
      if (!area.contains(px, py)) return hit;
      hit.areaX = px - area.x;
      hit.areaY = py - area.y;
      return found(HitPart::Area, area);
    }
    case ControlKind::Text:
      return hit;
  }
  return hit;
}

}  // namespace hostsim
