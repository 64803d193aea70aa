// Where the parts of a control stand, which the renderer draws and a person's
// pointer hits: a slider's number field and groove, a float control's field,
// a choice's options, a popup's field, the window's OK and Cancel buttons.
// hitTest() finds what a point of an open panel falls on, so that a click in
// the picture becomes the action a script names (a button pressed, an option
// chosen, a slider moved, a field to type into, the event list clicked).
#pragma once

#include <cstdint>

#include "hostsim/panel/panel_toolkit.h"

namespace hostsim {

struct PanelRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && px < x + w && py < y + h;
  }
};

// The control proper, after its label: where popups, lists, sliders and float
// fields start. Panel coordinates.
PanelRect controlBody(const ToolkitControl &control);
// A slider's number field, and its groove from x0 to x1 at mid-row.
PanelRect sliderField(const ToolkitControl &slider);
struct SliderGroove {
  int32_t x0 = 0, x1 = 0;
};
SliderGroove sliderGroove(const ToolkitControl &slider);
// The slider's value at pointer x, within its range (the groove's ends are
// its lowest and highest values).
intptr_t sliderValueAt(const ToolkitControl &slider, int32_t x);
// A float control's field.
PanelRect floatField(const ToolkitControl &control);
// Option `index` of a choice, side by side after its label.
PanelRect choiceOption(const ToolkitControl &choice, size_t index);

// The window around the panel, in picture coordinates: the panel starts below
// the title bar; OK and Cancel stand in the strip below it.
PanelRect okButton(const ToolkitPanel &panel);
PanelRect cancelButton(const ToolkitPanel &panel);

// What a point falls on.
enum class HitPart {
  Nothing,
  Button,  // a button or toggle button: press it
  Switch,  // a check box: flip it
  Option,  // one option of a choice: choose it
  Menu,    // a popup or item list: its entries open to choose from
  Field,   // a number field (a float control's, a slider's): type into it
  Groove,  // a slider's groove: the value under the pointer
  Area,    // a drawing area: click it where the pointer is
  Ok,
  Cancel,
};

struct PanelHit {
  HitPart part = HitPart::Nothing;
  ToolkitControl *control = nullptr;
  size_t option = 0;   // for Option
  intptr_t value = 0;  // for Groove: the slider's value there
  int32_t areaX = 0;   // for Area: the point from the area's top left
  int32_t areaY = 0;
  PanelRect rect;  // the part hit, in picture coordinates
};

// The part of `panel` at picture point (x, y): of the shown controls there, the
// one created last (drawn on top). Erased controls are never hit.
PanelHit hitTest(ToolkitPanel &panel, int32_t x, int32_t y);

}  // namespace hostsim
