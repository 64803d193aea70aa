/*
 * Keeps a module's panels and controls in memory and answers the module's calls on them. Modules
 * hold only handles, which most calls first pass through livePanel or liveControl; destroyPanel
 * merely marks a panel, so late use can be recognised and reported. Accepted calls are recorded as
 * PanelOps, callbacks just before they run, so the log reads in the order things happened.
 * openPanel is modal: it paints the shown areas, hands the panel to the driver and returns the
 * driver's result. Drawing calls reach a picture only while paintArea has set a sink; at other
 * times they are just recorded.
 */
#include "hostsim/panel/panel_toolkit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "hostsim/diagnostics.h"
#include "hostsim/panel/toolkit_entries.h"
#include "hostsim/text/printable.h"

namespace hostsim {

namespace {

// Layout in pixels: the first control goes to (15, 10), and a later one starts 4 below the lowest
// bottom edge so far.
constexpr int32_t kFirstX = 15;
constexpr int32_t kFirstY = 10;
constexpr int32_t kStackGap = 4;
constexpr int32_t kPanelRightMargin = 20;
constexpr int32_t kPanelBottomMargin = 10;
constexpr int32_t kFloatWidth = 80;

// A double as a tag's integer: toward zero, held to the integer's range, a
// NaN as 0; a module may hand any double, and the cast alone is undefined
// past the range.
intptr_t integerOf(double value) {
  if (std::isnan(value)) return 0;
  // INTPTR_MAX has no exact double on a 64-bit system and rounds up to 2^63, which no longer fits.
  // Hence >= and not >: a value equal to the rounded limit must not reach the cast.
  if (value >= static_cast<double>(INTPTR_MAX)) return INTPTR_MAX;
  if (value <= static_cast<double>(INTPTR_MIN)) return INTPTR_MIN;
  return static_cast<intptr_t>(value);
}

// An index of -1 says the operation concerns no panel or no control.
PanelOp makeOp(const char *name, int panel = -1, int control = -1) {
  PanelOp op;
  op.op = name;
  op.panel = panel;
  op.control = control;
  return op;
}

}  // namespace

const char *controlKindText(ControlKind kind) {
  switch (kind) {
    case ControlKind::Text:
      return "text";
    case ControlKind::Choice:
      return "choice";
    case ControlKind::Popup:
      return "popup";
    case ControlKind::ItemList:
      return "item list";
    case ControlKind::MiniSlider:
      return "slider";
    case ControlKind::Float:
      return "float field";
    case ControlKind::Bool:
      return "switch";
    case ControlKind::BoolButton:
      return "toggle button";
    case ControlKind::Button:
      return "button";
    case ControlKind::Area:
      return "area";
  }
  return "control";
}

// Names a control for messages, from the most telling to the least: its own label, then the text
// on its row, then its number in creation order.
std::string describeControl(const ToolkitControl &c) {
  std::string kind = controlKindText(c.kind);
  if (!c.label.empty()) return kind + " \"" + c.label + "\"";
  for (const auto &text : c.panel->controls) {
    // A text names the control when both have the same y and the text's right edge is within one
    // row height of the control's x, on either side. A text at x 15 with width 70 ends at 85, so a
    // control at x 85 matches. The first such text in creation order wins.
    if (text->kind == ControlKind::Text && !text->label.empty() && text->y == c.y &&
        std::abs(c.x - (text->x + text->w)) <= kRowHeight) {
      return kind + " beside \"" + text->label + "\"";
    }
  }
  return kind + " #" + std::to_string(c.index);
}

// Counts bytes at a fixed width per character, which holds for a code page of one byte per
// character.
int32_t textWidth(const std::string &text) {
  return kCharWidth * static_cast<int32_t>(text.size());
}

bool controlKindOf(const std::string &name, ControlKind &kind) {
  static const std::map<std::string, ControlKind> kinds = {
      {KIND_TEXT, ControlKind::Text},
      {KIND_CHOICE, ControlKind::Choice},
      {KIND_POPUP, ControlKind::Popup},
      {KIND_ITEM_LIST, ControlKind::ItemList},
      {KIND_MINI_SLIDER, ControlKind::MiniSlider},
      {KIND_FLOAT, ControlKind::Float},
      {KIND_BOOL, ControlKind::Bool},
      {KIND_BOOL_BUTTON, ControlKind::BoolButton},
      {KIND_BUTTON, ControlKind::Button},
      {KIND_AREA, ControlKind::Area},
  };
  // An unknown name leaves `kind` unchanged, so callers must test the result first.
  auto found = kinds.find(name);
  if (found == kinds.end()) return false;
  kind = found->second;
  return true;
}

// A width set by the module wins; a negative setWidth means none is set. Otherwise it is worked
// out anew on each call, so controls moved or resized later count, and erased ones do too. A panel
// without controls is 20 wide.
int32_t ToolkitPanel::width() const {
  if (setWidth >= 0) return setWidth;
  int32_t right = 0;
  for (const auto &c : controls) right = std::max(right, c->x + c->w);
  return right + kPanelRightMargin;
}

int32_t ToolkitPanel::height() const {
  if (setHeight >= 0) return setHeight;
  int32_t bottom = 0;
  for (const auto &c : controls) bottom = std::max(bottom, c->y + c->h);
  return bottom + kPanelBottomMargin;
}

PanelToolkit::PanelToolkit(HostServices &host) : host_(host) {
  // The table is filled before it is registered, and the destructor goes the other way round, so
  // the host does not hold a table whose entries are not open.
  openPanelEntries(*this, services_, drawOps_);
  host_.registerGlobal(GLOBAL_PANEL_SERVICES, &services_);
}

PanelToolkit::~PanelToolkit() {
  host_.registerGlobal(GLOBAL_PANEL_SERVICES, nullptr);
  closePanelEntries(services_);
}

// The handle is only compared as a key and never read through, so a null or foreign pointer gives
// nullptr.
ToolkitControl *PanelToolkit::control(PanelControl *handle) {
  auto found = controlIndex_.find(handle);
  return found == controlIndex_.end() ? nullptr : found->second;
}

ToolkitPanel *PanelToolkit::panel(Panel *handle) {
  // Drawing asks for the same panel pixel by pixel.
  if (handle && handle == lastPanel_.first) return lastPanel_.second;
  auto found = panelIndex_.find(handle);
  if (found == panelIndex_.end()) return nullptr;
  // Misses are not remembered. A destroyed panel may stay here, because its object is kept and
  // livePanel tests the mark on each call.
  lastPanel_ = *found;
  return found->second;
}

std::vector<PanelOp> PanelToolkit::opsNamed(const std::string &op) const {
  std::vector<PanelOp> found;
  for (const PanelOp &o : ops) {
    if (o.op == op) found.push_back(o);
  }
  return found;
}

namespace {

std::string panelName(const ToolkitPanel &panel) {
  return "panel " + std::to_string(panel.index);
}

}  // namespace

// Two cases give nullptr: an unknown handle does so silently, a destroyed panel's handle with a
// violation. `op` is the call's name for that report.
ToolkitPanel *PanelToolkit::livePanel(Panel *handle, const char *op) {
  ToolkitPanel *p = panel(handle);
  if (p && p->destroyed) {
    reportViolation({std::string(op) + " after destroyPanel", panelName(*p)});
    return nullptr;
  }
  return p;
}

// Controls have no mark of their own; they die with their panel.
ToolkitControl *PanelToolkit::liveControl(PanelControl *handle, const char *op) {
  ToolkitControl *c = control(handle);
  if (c && c->panel->destroyed) {
    reportViolation({std::string(op) + " after its panel was destroyed", describeControl(*c)});
    return nullptr;
  }
  return c;
}

Panel *PanelToolkit::createPanel(const char *title) {
  PanelOp op = makeOp("createPanel");
  op.text = title ? title : "";
  // A creation made to fail is still recorded, with panel -1, and takes no index.
  if (failCreatePanel) {
    record(op);
    return nullptr;
  }
  auto p = std::make_unique<ToolkitPanel>();
  p->index = static_cast<int>(panels_.size());
  p->title = op.text;
  op.panel = p->index;
  record(op);
  panels_.push_back(std::move(p));
  // Moving the unique_ptr leaves the panel object where it is, so its handle stays good while
  // panels_ grows.
  panelIndex_[panels_.back()->handle()] = panels_.back().get();
  return panels_.back()->handle();
}

void PanelToolkit::destroyPanel(Panel *handle) {
  ToolkitPanel *p = livePanel(handle, "destroyPanel");
  if (!p) return;
  // Reported, but the panel is destroyed all the same.
  if (p->open) reportViolation({"destroyPanel while the panel is open", panelName(*p)});
  record(makeOp("destroyPanel", p->index));
  // The object and its index entry stay; removing them would make a late call look like one with
  // an unknown handle, which goes unreported.
  p->destroyed = true;
}

int32_t PanelToolkit::openPanel(Panel *handle, int32_t flags) {
  ToolkitPanel *p = livePanel(handle, "openPanel");
  if (!p) return 0;
  PanelOp op = makeOp("openPanel", p->index);
  op.tag = flags;
  record(op);
  // The loop includes the panel itself, so opening one that is already open is refused too. The
  // refused call has been recorded by then.
  for (const auto &other : panels_) {
    if (other->open) {
      reportViolation({"openPanel while another panel is open", panelName(*p)});
      return 0;
    }
  }
  p->open = true;
  // Showing the panel draws every shown control; areas through their callbacks.
  for (const auto &c : p->controls) {
    if (c->kind == ControlKind::Area && !c->erased) callDraw(*c);
  }
  // Without a driver nobody can press OK, so the panel closes at once with 0.
  int32_t result = driver ? driver(*p) : 0;
  p->open = false;
  return result;
}

void PanelToolkit::getPanelTag(Panel *handle, int32_t tag, int32_t *value) {
  ToolkitPanel *p = livePanel(handle, "getPanelTag");
  if (!p) return;
  int32_t answer = 0;
  if (tag == PANEL_W) {
    answer = p->width();
  } else if (tag == PANEL_H) {
    answer = p->height();
  } else {
    // An unknown tag is reported and still answered, with 0.
    reportViolation({"getPanelTag with unknown tag " + std::to_string(tag), panelName(*p)});
  }
  PanelOp op = makeOp("getPanelTag", p->index);
  op.tag = tag;
  op.intValue = answer;
  record(op);
  if (value) *value = answer;
}

void PanelToolkit::setPanelTag(Panel *handle, int32_t tag, const int32_t *value) {
  ToolkitPanel *p = livePanel(handle, "setPanelTag");
  if (!p || !value) return;
  PanelOp op = makeOp("setPanelTag", p->index);
  op.tag = tag;
  op.intValue = *value;
  record(op);
  if (tag == PANEL_W) {
    // A negative value makes width() follow the controls again.
    p->setWidth = *value;
  } else if (tag == PANEL_H) {
    p->setHeight = *value;
  } else {
    reportViolation({"setPanelTag with unknown tag " + std::to_string(tag), panelName(*p)});
  }
}

// Gives a new control its size by kind and places it under the others. It measures the label and
// the copied texts, so both must be filled in before the call. The module can change the result
// through setControlTag.
void PanelToolkit::defaultGeometry(ToolkitPanel &p, ToolkitControl &c) {
  const intptr_t *word = c.desc.word;
  // A size the module left at zero or made negative falls back to the kind's default.
  auto sizeWord = [&](int n, int32_t fallback) {
    int32_t v = static_cast<int32_t>(word[n]);
    return v > 0 ? v : fallback;
  };
  // Room for a label in front of the control, with 8 pixels between. It is part of c.w; kinds
  // whose label lies within the control itself set it back to 0 below.
  int32_t label = c.label.empty() ? 0 : textWidth(c.label) + 8;
  c.h = kRowHeight;
  switch (c.kind) {
    case ControlKind::Text: {
      int32_t widest = textWidth(c.label);
      for (const std::string &line : c.texts) widest = std::max(widest, textWidth(line));
      c.w = widest + 8;
      // The label and each text take one row: a label with two texts is three rows high. A text
      // with neither still keeps one row.
      int32_t lines = (c.label.empty() ? 0 : 1) + static_cast<int32_t>(c.texts.size());
      c.h = kRowHeight * std::max(1, lines);
      label = 0;
      break;
    }
    case ControlKind::Choice: {
      int32_t items = 0;
      for (const std::string &item : c.texts) items += textWidth(item) + 10;
      c.w = label + std::max(items, 20);
      break;
    }
    case ControlKind::Popup:
      c.w = label + sizeWord(1, 60);
      break;
    case ControlKind::ItemList:
      c.w = label + sizeWord(4, 250);
      break;
    case ControlKind::MiniSlider:
      c.w = label + sizeWord(0, 200);
      break;
    case ControlKind::Float:
      c.w = label + kFloatWidth;
      break;
    case ControlKind::Bool:
      c.w = textWidth(c.label) + 24;
      label = 0;
      break;
    case ControlKind::BoolButton:
    case ControlKind::Button:
      c.w = sizeWord(0, textWidth(c.label) + 20);
      c.h = sizeWord(1, kRowHeight);
      label = 0;
      break;
    case ControlKind::Area:
      // The box is 4 pixels larger each way than the area asked for: 200 by 100 gives 204 by 104.
      c.w = sizeWord(0, 100) + 4;
      c.h = sizeWord(1, 100) + 4;
      label = 0;
      break;
  }
  c.labelWidth = label;
  int32_t lowest = -1;
  for (const auto &other : p.controls) {
    // The new control is already in the list and must be left out, or it would be placed below
    // itself. With another control at y 10 and height 20, the new one gets y 34.
    if (other.get() != &c) lowest = std::max(lowest, other->y + other->h);
  }
  c.x = kFirstX;
  c.y = lowest < 0 ? kFirstY : lowest + kStackGap;
}

PanelControl *PanelToolkit::createControl(Panel *handle, const char *kind, const ControlDesc *desc,
                                          const char *label) {
  ToolkitPanel *p = livePanel(handle, "createControl");
  // Counted before any check, so refused calls also use up a number that failCreateControlAt can
  // name.
  int call = createControlCalls_++;
  PanelOp op = makeOp("createControl", p ? p->index : -1);
  op.text = kind ? kind : "";
  op.intValue = reinterpret_cast<intptr_t>(services_.globalFunc);
  if (!p) return nullptr;
  ControlKind k;
  if (!controlKindOf(op.text, k)) {
    reportViolation({"createControl of unknown kind \"" + op.text + "\"", panelName(*p)});
    record(op);
    return nullptr;
  }
  // The chosen failure and a missing description look alike to the module: a null handle, and a
  // record with control -1.
  if (call == failCreateControlAt || !desc) {
    record(op);
    return nullptr;
  }
  auto c = std::make_unique<ToolkitControl>();
  fillControlEntries(c->record);
  // The record lies inside the control and points back to it. Both addresses stay good when the
  // unique_ptr moves into the panel's list.
  c->record.toolkitData = c.get();
  c->panel = p;
  c->index = static_cast<int>(p->controls.size());
  c->kind = k;
  c->kindName = op.text;
  c->label = label ? label : "";
  c->desc = *desc;
  // Text lists are read during the call; the toolkit keeps its own copies.
  bool listsTexts = desc->kind == DESC_TEXT || desc->kind == DESC_CHOICE;
  if (listsTexts && desc->word[0]) {
    const char *const *texts = reinterpret_cast<const char *const *>(desc->word[0]);
    for (size_t i = 0; texts[i]; ++i) c->texts.push_back(texts[i]);
  }
  op.control = c->index;
  record(op);
  p->controls.push_back(std::move(c));
  controlIndex_[&p->controls.back()->record] = p->controls.back().get();
  // Runs last, once texts, label and description are in place.
  defaultGeometry(*p, *p->controls.back());
  return &p->controls.back()->record;
}

// A control without a callback is skipped and leaves no record. The record comes first, so
// whatever the callback does is logged after it.
void PanelToolkit::callDraw(ToolkitControl &c) {
  if (!c.drawFn) return;
  PanelOp op = makeOp("drawCallback", c.panel->index, c.index);
  record(op);
  c.drawFn(&c.record, c.userData);
}

void PanelToolkit::fireEvent(ToolkitControl &c) {
  if (!c.eventFn) return;
  PanelOp op = makeOp("eventCallback", c.panel->index, c.index);
  record(op);
  c.eventFn(&c.record, c.userData);
}

void PanelToolkit::drawControl(PanelControl *handle, int32_t mode) {
  ToolkitControl *c = liveControl(handle, "drawControl");
  if (!c) return;
  PanelOp op = makeOp("drawControl", c->panel->index, c->index);
  op.tag = mode;
  record(op);
  // Erase only hides, render shows and draws, and refresh draws only what is not hidden. openPanel
  // goes by the same mark when it paints the areas.
  switch (mode) {
    case MODE_ERASE:
      c->erased = true;
      break;
    case MODE_RENDER:
      c->erased = false;
      callDraw(*c);
      break;
    case MODE_REFRESH:
      if (!c->erased) callDraw(*c);
      break;
    default:
      reportViolation(
          {"drawControl with unknown mode " + std::to_string(mode), describeControl(*c)});
      break;
  }
}

// The switch collects the answer as an integer or a double, and the end converts it to the type
// the caller put in value->type. A null `value` returns before anything is recorded.
void PanelToolkit::getControlTag(PanelControl *handle, int32_t tag, PanelValue *value) {
  ToolkitControl *c = liveControl(handle, "getControlTag");
  if (!c || !value) return;
  intptr_t i = 0;
  double d = 0.0;
  bool isFloat = false;
  switch (tag) {
    case TAG_X:
      i = c->x;
      break;
    case TAG_Y:
      i = c->y;
      break;
    case TAG_W:
      i = c->w;
      break;
    case TAG_H:
      i = c->h;
      break;
    case TAG_VALUE:
      isFloat = c->holdsFloat();
      i = c->intValue;
      d = c->floatValue;
      break;
    case TAG_AREA_X:
      i = c->areaX();
      break;
    case TAG_AREA_Y:
      i = c->areaY();
      break;
    case TAG_AREA_W:
      i = c->areaW();
      break;
    case TAG_AREA_H:
      i = c->areaH();
      break;
    case TAG_MOUSE_X:
      i = c->mouseX;
      break;
    case TAG_MOUSE_Y:
      i = c->mouseY;
      break;
    case TAG_DRAW_FN:
      i = reinterpret_cast<intptr_t>(c->drawFn);
      break;
    case TAG_EVENT_FN:
      i = reinterpret_cast<intptr_t>(c->eventFn);
      break;
    case TAG_USER_DATA:
      i = reinterpret_cast<intptr_t>(c->userData);
      break;
    case TAG_PANEL:
      i = reinterpret_cast<intptr_t>(c->panel->handle());
      break;
    default:
      reportViolation(
          {"getControlTag with unknown tag " + std::to_string(tag), describeControl(*c)});
      break;
  }
  // Answer in the type asked for.
  if (value->type == VAL_FLOAT) {
    value->floatValue = isFloat ? d : static_cast<double>(i);
  } else {
    value->intValue = isFloat ? integerOf(d) : i;
  }
  PanelOp op = makeOp("getTag", c->panel->index, c->index);
  op.tag = tag;
  op.valueType = value->type;
  op.intValue = value->intValue;
  op.floatValue = value->floatValue;
  record(op);
}

// The call is recorded before the tag is looked at, so sets that are refused or have no effect are
// in the log as well. Setting a value does not fire the control's event callback; only fireEvent
// does that.
void PanelToolkit::setControlTag(PanelControl *handle, int32_t tag, const PanelValue *value) {
  ToolkitControl *c = liveControl(handle, "setControlTag");
  if (!c || !value) return;
  PanelOp op = makeOp("setTag", c->panel->index, c->index);
  op.tag = tag;
  op.valueType = value->type;
  op.intValue = value->type == VAL_FLOAT ? 0 : value->intValue;
  op.floatValue = value->type == VAL_FLOAT ? value->floatValue : 0.0;
  record(op);
  // Both forms are prepared because the control's kind decides which one is stored: 2.7 sent to an
  // integer control is held as 2, and 3 sent to a float field as 3.0.
  intptr_t i = value->type == VAL_FLOAT ? integerOf(value->floatValue) : value->intValue;
  double d = value->type == VAL_FLOAT ? value->floatValue : static_cast<double>(value->intValue);
  switch (tag) {
    case TAG_X:
      c->x = static_cast<int32_t>(i);
      break;
    case TAG_Y:
      c->y = static_cast<int32_t>(i);
      break;
    case TAG_W:
      c->w = static_cast<int32_t>(i);
      break;
    case TAG_H:
      c->h = static_cast<int32_t>(i);
      break;
    case TAG_VALUE:
      if (!c->holdsValue()) break;  // labels, buttons and areas hold none
      if (c->holdsFloat()) {
        c->floatValue = d;
      } else {
        c->intValue = i;
      }
      break;
    case TAG_DRAW_FN:
      // Callbacks and user data travel as integers. A 0 removes the callback, and callDraw and
      // fireEvent then do nothing.
      c->drawFn = reinterpret_cast<PanelCallback *>(i);
      break;
    case TAG_EVENT_FN:
      c->eventFn = reinterpret_cast<PanelCallback *>(i);
      break;
    case TAG_USER_DATA:
      c->userData = reinterpret_cast<void *>(i);
      break;
    case TAG_AREA_X:
    case TAG_AREA_Y:
    case TAG_AREA_W:
    case TAG_AREA_H:
    case TAG_MOUSE_X:
    case TAG_MOUSE_Y:
    case TAG_PANEL:
      // These tags are reported and the control is left unchanged.
      reportViolation(
          {"setControlTag of read-only tag " + std::to_string(tag), describeControl(*c)});
      break;
    default:
      reportViolation(
          {"setControlTag with unknown tag " + std::to_string(tag), describeControl(*c)});
      break;
  }
}

void PanelToolkit::plotPixel(Panel *handle, int32_t colour, int32_t x, int32_t y) {
  ToolkitPanel *p = livePanel(handle, "plotPixel");
  if (!p) return;
  PanelOp op = makeOp("plotPixel", p->index);
  op.colour = colour;
  op.x = x;
  op.y = y;
  record(op);
  // The sink is null unless paintArea is running, so a module may draw at any time and outside a
  // painting it is only recorded.
  if (sink_) sink_->plotPixel(colour, x, y);
}

void PanelToolkit::fillBox(Panel *handle, int32_t colour, int32_t x, int32_t y, int32_t w,
                           int32_t h) {
  ToolkitPanel *p = livePanel(handle, "fillBox");
  if (!p) return;
  PanelOp op = makeOp("fillBox", p->index);
  op.colour = colour;
  op.x = x;
  op.y = y;
  op.w = w;
  op.h = h;
  record(op);
  if (sink_) sink_->fillBox(colour, x, y, w, h);
}

void PanelToolkit::writeText(Panel *handle, const char *text, int32_t colour, int32_t x,
                             int32_t y) {
  ToolkitPanel *p = livePanel(handle, "writeText");
  if (!p) return;
  PanelOp op = makeOp("writeText", p->index);
  // A null text is recorded and drawn as an empty one.
  op.text = text ? text : "";
  op.colour = colour;
  op.x = x;
  op.y = y;
  record(op);
  if (sink_) sink_->writeText(op.text, colour, x, y);
}

// Runs the area's draw callback with its drawing sent to `sink`. The earlier sink is put back, so
// one painting may run inside another. The erased mark is not looked at here; that is left to the
// caller.
void PanelToolkit::paintArea(ToolkitControl &area, DrawSink *sink) {
  DrawSink *previous = sink_;
  sink_ = sink;
  callDraw(area);
  sink_ = previous;
}

// What an item list offers, read from the scene on each call, so it follows items as they come and
// go. The first entry is "(none)" with id 0, and a control of another kind gets just that one.
std::vector<ListEntry> PanelToolkit::listEntries(const ToolkitControl &c) const {
  std::vector<ListEntry> entries{{0, "(none)"}};
  if (c.kind != ControlKind::ItemList) return entries;
  const Scene &scene = host_.scene();
  int32_t hostKind = static_cast<int32_t>(c.desc.word[1]);
  auto walk = [&](ItemId id) {
    for (; id != 0; id = scene.next(id)) entries.push_back({id, scene.find(id)->name});
  };
  // Bones hang under their objects, so the list runs object by object: an object with bones a and
  // b, then one with c, gives (none), a, b, c.
  if (hostKind == HOST_BONE) {
    for (ItemId object = scene.first(ItemKind::Object); object; object = scene.next(object)) {
      walk(scene.first(ItemKind::Bone, object));
    }
  } else if (hostKind >= HOST_OBJECT && hostKind <= HOST_CAMERA) {
    // The range test above guards this cast, since the number comes from the module's description.
    // Kinds outside it leave only "(none)".
    walk(scene.first(static_cast<ItemKind>(hostKind)));
  }
  return entries;
}

std::string PanelToolkit::shownText(const ToolkitControl &c) const {
  switch (c.kind) {
    case ControlKind::Choice:
    case ControlKind::Popup:
      // The module can store any number through setControlTag, so both ends are tested; an index
      // without an option shows as empty.
      if (c.intValue >= 0 && c.intValue < static_cast<intptr_t>(c.texts.size())) {
        return c.texts[static_cast<size_t>(c.intValue)];
      }
      return "";
    case ControlKind::ItemList:
      for (const ListEntry &entry : listEntries(c)) {
        // The value is an item's id, not its place in the list. 0 shows "(none)", and an id the
        // list does not hold shows nothing.
        if (entry.id == static_cast<ItemId>(c.intValue)) return entry.name;
      }
      return "";
    case ControlKind::MiniSlider:
      return std::to_string(c.intValue);
    case ControlKind::Float: {
      char text[64];
      // Six significant digits, so 0.1234567 shows as 0.123457; the control still holds the full
      // value.
      std::snprintf(text, sizeof text, "%g", c.floatValue);
      return text;
    }
    default:
      // The remaining kinds show their label; for a switch or toggle button this does not tell
      // whether it is on.
      return c.label;
  }
}

}  // namespace hostsim
