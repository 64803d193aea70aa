// The stand-in host's panel toolkit, served as "LWPanelServices": headless and
// deterministic. Panels and controls are plain records; every call a module
// makes and every drawing operation is recorded in `ops`; the modal openPanel
// hands the open panel to a driver (a script player, or a test) that acts as
// the user would, through a PanelUser (panel_user.h). The C records the module
// calls are in toolkit_entries.cpp.
//
// Default geometry (pixels). Text is measured in a fixed advance of 7 pixels
// per character (the renderer draws a monospace font of that advance); rows are
// 20 high. A control's label, when it has one and is drawn beside the control,
// takes 7 x length + 8.
//
//   TextControl        7 x the longest of label and text lines + 8; 20 per line
//   ChoiceControl      label + each item 7 x length + 10, side by side; 20
//   PopupControl       label + the descriptor's width (60 when 0); 20
//   LWListControl      label + the descriptor's width (250 when 0); 20
//   MiniSliderControl  label + the descriptor's width (200 when 0); 20
//   FloatControl       label + 80 (the field stands 7 in from its left edge); 20
//   BoolControl        a box and the label: 7 x length + 24; 20
//   ButtonControl,     the descriptor's width (7 x length + 20 when 0) by its
//   BoolButtonControl  height (20 when 0)
//   AreaControl        the descriptor's width and height + 4: a 2-pixel frame
//                      around the drawing area (TAG_AREA_X/Y/W/H)
//
// A new control is put at x 15, 4 below the lowest control so far (the first
// at y 10). The panel's size, until the module sets it, covers every control:
// 20 past the rightmost edge and 10 past the lowest.
//
// Values: choices and popups hold an option index, item lists an item
// identifier, bools 0 or 1, sliders an integer, float fields a double; tags are
// read and written in the type the PanelValue names (VAL_INT or VAL_FLOAT),
// converted from what the control holds. Values the module sets are kept as
// given; values the user enters are kept to the control's range.
//
// Modes: MODE_ERASE hides a control and makes it inert (the user cannot operate
// it) until MODE_RENDER draws it again; MODE_REFRESH redraws a shown control.
// Drawing an area control calls its draw callback with its user data.
//
// Lifecycle: a panel's handles live until destroyPanel. Records stay allocated
// until the toolkit goes, so a handle used after its panel closed is caught,
// answered harmlessly and reported as a Violation (diagnostics.h) instead of
// touching freed memory; so is every other breach of the toolkit's protocol.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host.h"
#include "hostsim/link/host_services.h"

namespace hostsim {

enum class ControlKind {
  Text,
  Choice,
  Popup,
  ItemList,
  MiniSlider,
  Float,
  Bool,
  BoolButton,
  Button,
  Area
};

// The kind of a kind name, false for a name the toolkit does not know.
bool controlKindOf(const std::string &name, ControlKind &kind);
// A kind as a user would call it: "choice", "float field", "toggle button".
const char *controlKindText(ControlKind kind);

struct ToolkitPanel;

struct ToolkitControl {
  PanelControl record{};  // the handle the module holds; toolkitData points back here
  ToolkitPanel *panel = nullptr;
  int index = 0;  // creation order within its panel
  ControlKind kind = ControlKind::Text;
  std::string kindName;
  std::string label;
  ControlDesc desc{};              // as received
  std::vector<std::string> texts;  // text lines, choice and popup items, copied at creation
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t labelWidth = 0;  // the part of w the label takes, at the left
  intptr_t intValue = 0;
  double floatValue = 0.0;
  bool erased = false;
  PanelCallback *drawFn = nullptr;
  PanelCallback *eventFn = nullptr;
  void *userData = nullptr;
  int32_t mouseX = 0, mouseY = 0;

  // A slider's range, as its descriptor gives it (DESC_RANGE: width, minimum,
  // maximum); one whose maximum is not above its minimum keeps any value.
  struct Range {
    intptr_t lowest = 0, highest = 0;
    bool bounds() const { return highest > lowest; }
  };
  Range sliderRange() const { return {desc.word[1], desc.word[2]}; }

  bool holdsFloat() const { return kind == ControlKind::Float; }
  bool holdsValue() const {
    return kind != ControlKind::Text && kind != ControlKind::Button && kind != ControlKind::Area;
  }
  // The drawing area, in panel coordinates: inside the frame for an area, else the control.
  int32_t areaX() const { return kind == ControlKind::Area ? x + 2 : x; }
  int32_t areaY() const { return kind == ControlKind::Area ? y + 2 : y; }
  int32_t areaW() const { return kind == ControlKind::Area ? w - 4 : w; }
  int32_t areaH() const { return kind == ControlKind::Area ? h - 4 : h; }
};

struct ToolkitPanel {
  Panel *handle() { return reinterpret_cast<Panel *>(this); }
  int32_t width() const;   // PANEL_W: as set, else covering every control
  int32_t height() const;  // PANEL_H

  int index = 0;  // creation order within the toolkit
  std::string title;
  std::vector<std::unique_ptr<ToolkitControl>> controls;
  bool open = false;
  bool destroyed = false;
  int32_t setWidth = -1, setHeight = -1;  // -1: not set
};

// One call a module made into the toolkit, or one drawing operation.
struct PanelOp {
  // "createPanel", "destroyPanel", "openPanel", "getPanelTag", "setPanelTag",
  // "createControl", "drawControl", "getTag", "setTag", "drawCallback",
  // "eventCallback", "plotPixel", "fillBox", "writeText"
  std::string op;
  int panel = -1;
  int control = -1;  // creation index within the panel
  int32_t tag = 0;   // tag, panel tag, draw mode or open flags
  int32_t valueType = 0;
  intptr_t intValue = 0;  // the value; for createControl the services' globalFunc then
  double floatValue = 0.0;
  int32_t colour = 0, x = 0, y = 0, w = 0, h = 0;
  std::string text;  // title, kind name, text written
};

// Where drawing operations go besides the record: the renderer's canvas.
class DrawSink {
 public:
  virtual ~DrawSink() = default;
  virtual void plotPixel(int32_t colour, int32_t x, int32_t y) = 0;
  virtual void fillBox(int32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void writeText(const std::string &text, int32_t colour, int32_t x, int32_t y) = 0;
};

// One entry of an item list: the identifier the list's value takes, and its name.
struct ListEntry {
  ItemId id = 0;
  std::string name;
};

class PanelToolkit {
 public:
  // Registers itself with `host` as "LWPanelServices"; destroying it withdraws
  // the global, so replace a toolkit by destroying the old one first.
  explicit PanelToolkit(HostServices &host);
  ~PanelToolkit();
  PanelToolkit(const PanelToolkit &) = delete;
  PanelToolkit &operator=(const PanelToolkit &) = delete;

  PanelServices *services() { return &services_; }
  HostServices &host() { return host_; }

  // Runs while a panel is open and plays the user; returns nonzero for OK.
  // Without one the user cancels at once.
  using Driver = std::function<int32_t(ToolkitPanel &)>;
  Driver driver;
  std::vector<PanelOp> ops;
  bool recordOps = true;  // off for long sessions that nobody inspects afterwards
  bool failCreatePanel = false;
  int failCreateControlAt = -1;  // the n-th createControl call (from 0) answers null

  const std::vector<std::unique_ptr<ToolkitPanel>> &panels() const { return panels_; }
  // The record behind a handle, null for one the toolkit never gave out.
  ToolkitControl *control(PanelControl *handle);
  ToolkitPanel *panel(Panel *handle);
  // The operations recorded under one name.
  std::vector<PanelOp> opsNamed(const std::string &op) const;

  // Calls the control's event callback, as the toolkit does when a user has
  // operated it (PanelUser).
  void fireEvent(ToolkitControl &control);

  // What a control shows: the chosen option or item's name ("" for none).
  std::string shownText(const ToolkitControl &control) const;
  std::vector<ListEntry> listEntries(const ToolkitControl &control) const;

  // Calls an area's draw callback with drawing going to `sink` as well as the record.
  void paintArea(ToolkitControl &area, DrawSink *sink);

  // Entry points of the C records, public for the trampolines.
  Panel *createPanel(const char *title);
  void destroyPanel(Panel *panel);
  int32_t openPanel(Panel *panel, int32_t flags);
  void getPanelTag(Panel *panel, int32_t tag, int32_t *value);
  void setPanelTag(Panel *panel, int32_t tag, const int32_t *value);
  PanelControl *createControl(Panel *panel, const char *kind, const ControlDesc *desc,
                              const char *label);
  void drawControl(PanelControl *control, int32_t mode);
  void getControlTag(PanelControl *control, int32_t tag, PanelValue *value);
  void setControlTag(PanelControl *control, int32_t tag, const PanelValue *value);
  void plotPixel(Panel *panel, int32_t colour, int32_t x, int32_t y);
  void fillBox(Panel *panel, int32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  void writeText(Panel *panel, const char *text, int32_t colour, int32_t x, int32_t y);

 private:
  // The live panel behind a handle, or null after reporting why not.
  ToolkitPanel *livePanel(Panel *handle, const char *op);
  ToolkitControl *liveControl(PanelControl *handle, const char *op);
  void record(PanelOp op) {
    if (recordOps) ops.push_back(std::move(op));
  }
  void callDraw(ToolkitControl &control);
  void defaultGeometry(ToolkitPanel &panel, ToolkitControl &control);

  HostServices &host_;
  PanelServices services_{};
  PanelDrawOps drawOps_{};
  std::vector<std::unique_ptr<ToolkitPanel>> panels_;
  // Every handle given out, to its record: a long session opens many panels,
  // and every call a module makes looks its handle up.
  std::unordered_map<const Panel *, ToolkitPanel *> panelIndex_;
  std::unordered_map<const PanelControl *, ToolkitControl *> controlIndex_;
  std::pair<const Panel *, ToolkitPanel *> lastPanel_{nullptr, nullptr};
  int createControlCalls_ = 0;
  DrawSink *sink_ = nullptr;
};

// A control as messages name it: by its label, else by the row label beside
// it, else by its creation number ("popup \"X assign\"", "slider beside \"Put
// frame\"", "float field #17").
std::string describeControl(const ToolkitControl &control);

// Pixel geometry the toolkit and its renderer share.
constexpr int32_t kCharWidth = 7;
constexpr int32_t kRowHeight = 20;
int32_t textWidth(const std::string &text);

}  // namespace hostsim
