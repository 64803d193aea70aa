// The stand-in host's panel toolkit, driven through its C records as a module would.
#include "hostsim/panel/panel_toolkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hostsim/diagnostics.h"
#include "hostsim/link/host_services.h"
#include "hostsim/panel/panel_user.h"
#include "tests/support/violations.h"

namespace {

using hostsim::ControlKind;
using hostsim::PanelToolkit;
using hostsim::ToolkitControl;
using hostsim::ToolkitPanel;

// Lists of texts end with a null pointer, since no count is passed with them. kNoTexts is
// therefore a valid empty list.
const char *const kTwoItems[] = {"One", "Three", nullptr};
const char *const kNoTexts[] = {nullptr};

// The tests make and change controls through the C records, then check the outcome through a tag,
// through the toolkit's own record with rec(), or by acting as a person with user(). Expected
// faults go through refusal(), and expected misuse is gathered as texts.
class Toolkit : public ::testing::Test {
 protected:
  Toolkit() : host(scene), toolkit(host) {
    // The records are fetched through the host's global function, as a module gets them. That
    // works only once the toolkit has been built, which the initializer list has done by now.
    services = static_cast<PanelServices *>(host.globalFunc()(GLOBAL_PANEL_SERVICES, 0));
    panel = services->createPanel("Test", services);
  }
  // The descriptor is taken by value so that a test can pass a temporary and createControl still
  // gets an address. That address is good only during the call.
  PanelControl *make(const char *kind, ControlDesc desc, const char *label = "") {
    return services->createControl(panel, kind, &desc, label);
  }
  // The result is not checked for null, so the handle must belong to a live panel of this toolkit.
  ToolkitControl &rec(PanelControl *handle) { return *toolkit.control(handle); }
  // A person at the panel.
  hostsim::PanelUser user() { return {toolkit, *toolkit.panel(panel)}; }
  // The message of the fault `action` throws, "" when it throws none.
  static std::string refusal(const std::function<void()> &action) {
    try {
      action();
    } catch (const hostsim::Fault &fault) {
      return fault.what();
    }
    return "";
  }
  int32_t getInt(PanelControl *c, int32_t tag) {
    // The value starts at 0, so a call that is not answered reads as 0.
    PanelValue v{VAL_INT, 0, 0.0};
    c->getControlTag(c, tag, &v);
    return static_cast<int32_t>(v.intValue);
  }

  // Declared first, it is built before the toolkit and destroyed after it, so it is still there
  // while the others are taken down.
  testing_support::FailOnViolation failOnViolation;
  hostsim::Scene scene;
  hostsim::HostServices host;
  PanelToolkit toolkit;
  PanelServices *services = nullptr;
  Panel *panel = nullptr;
};

// What the words mean depends on the kind: a width and a height for DESC_SIZE, a width and the two
// bounds for DESC_RANGE, the kind of item in word 1 and the width in word 4 for DESC_ITEM.
ControlDesc desc(int32_t kind, intptr_t w0 = 0, intptr_t w1 = 0, intptr_t w2 = 0, intptr_t w3 = 0,
                 intptr_t w4 = 0) {
  return ControlDesc{kind, {w0, w1, w2, w3, w4}};
}

TEST_F(Toolkit, ServesItselfAsThePanelGlobalAndWithdrawsWhenGone) {
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services, toolkit.services());
  EXPECT_NE(services->drawOps, nullptr);
  {
    // A second host is used so that the fixture's own toolkit stays in place. The temporary
    // toolkit lives only inside its braces, and after it the host must answer null and not a
    // dangling pointer.
    hostsim::Scene other;
    hostsim::HostServices otherHost(other);
    { PanelToolkit temporary(otherHost); }
    EXPECT_EQ(otherHost.globalFunc()(GLOBAL_PANEL_SERVICES, 0), nullptr);
  }
}

TEST_F(Toolkit, GivesEachKindItsDefaultSize) {
  // Label widths here fit 7 pixels a character plus 8: "Put frame" gives 9 * 7 + 8 = 71, and "Go"
  // adds 22 to the slider's 100. A button keeps the width asked for and takes one from its label
  // only when that is 0. An area grows by a frame of 2 pixels on each side, from 557 to 561.
  const struct {
    const char *kind;
    ControlDesc d;
    const char *label;
    int32_t w, h;
  } cases[] = {
      {KIND_TEXT, desc(DESC_TEXT, reinterpret_cast<intptr_t>(kNoTexts)), "Put frame", 71, 20},
      {KIND_TEXT, desc(DESC_TEXT, reinterpret_cast<intptr_t>(kTwoItems)), "Hi", 43, 60},
      {KIND_CHOICE, desc(DESC_CHOICE, reinterpret_cast<intptr_t>(kTwoItems), 0), "", 76, 20},
      {KIND_POPUP, desc(DESC_CHOICE, reinterpret_cast<intptr_t>(kTwoItems), 60), "X assign", 124,
       20},
      {KIND_ITEM_LIST, desc(DESC_ITEM, 0, HOST_OBJECT, 0, 0, 250), "", 250, 20},
      {KIND_MINI_SLIDER, desc(DESC_RANGE, 200, 0, 9999), "", 200, 20},
      {KIND_MINI_SLIDER, desc(DESC_RANGE, 100, 0, 10), "Go", 122, 20},
      {KIND_FLOAT, desc(DESC_FLOAT), "", 80, 20},
      {KIND_BOOL, desc(DESC_BOOL), "Enable", 66, 20},
      {KIND_BOOL_BUTTON, desc(DESC_SIZE, 67, 0), "World", 67, 20},
      {KIND_BUTTON, desc(DESC_SIZE, 100, 0), "Add Event", 100, 20},
      {KIND_BUTTON, desc(DESC_SIZE, 0, 0), "Go", 34, 20},
      {KIND_AREA, desc(DESC_SIZE, 557, 220), "", 561, 224},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.label);
    PanelControl *control = make(c.kind, c.d, c.label);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(getInt(control, TAG_W), c.w);
    EXPECT_EQ(getInt(control, TAG_H), c.h);
  }
}

TEST_F(Toolkit, StacksNewControlsAndSizesThePanelToCoverThem) {
  PanelControl *a = make(KIND_BUTTON, desc(DESC_SIZE, 100, 0), "A");
  PanelControl *b = make(KIND_AREA, desc(DESC_SIZE, 300, 50));
  PanelControl *c = make(KIND_FLOAT, desc(DESC_FLOAT));
  // New controls go below the last one with a gap of 4. The button ends at 10 + 20, so the area
  // starts at 34; with its frame it is 54 high, so the field starts at 34 + 54 + 4 = 92.
  EXPECT_EQ(getInt(a, TAG_X), 15);
  EXPECT_EQ(getInt(a, TAG_Y), 10);
  EXPECT_EQ(getInt(b, TAG_Y), 34);
  EXPECT_EQ(getInt(c, TAG_Y), 92);
  EXPECT_EQ(getInt(c, TAG_X), 15);
  // The TAG_AREA values describe the part that can be drawn on: 2 pixels in from the control's
  // corner, and the size asked for without the frame.
  EXPECT_EQ(getInt(b, TAG_AREA_X), 17) << "inside the area's frame";
  EXPECT_EQ(getInt(b, TAG_AREA_Y), 36);
  EXPECT_EQ(getInt(b, TAG_AREA_W), 300);
  EXPECT_EQ(getInt(b, TAG_AREA_H), 50);

  int32_t w = 0, h = 0;
  services->getPanelTag(panel, PANEL_W, &w);
  services->getPanelTag(panel, PANEL_H, &h);
  // The panel reaches 20 past the rightmost edge and 10 past the lowest one. The area, 304 wide
  // with its frame, decides the width, and the field at 92 the height.
  EXPECT_EQ(w, 15 + 304 + 20);
  EXPECT_EQ(h, 92 + 20 + 10);
  PanelValue moved{VAL_INT, 500, 0.0};
  a->setControlTag(a, TAG_X, &moved);
  services->getPanelTag(panel, PANEL_W, &w);
  EXPECT_EQ(w, 500 + 100 + 20) << "the size follows the controls until it is set";
  int32_t set = 321;
  services->setPanelTag(panel, PANEL_W, &set);
  services->getPanelTag(panel, PANEL_W, &w);
  // The button still reaches to 600, yet the width that was set wins over the layout.
  EXPECT_EQ(w, 321);
}

TEST_F(Toolkit, ValuesAnswerInTheTypeAskedFor) {
  PanelControl *real = make(KIND_FLOAT, desc(DESC_FLOAT));
  PanelControl *whole = make(KIND_MINI_SLIDER, desc(DESC_RANGE, 200, 0, 9999));
  PanelValue in{VAL_INT, 3, 0.0};
  real->setControlTag(real, TAG_VALUE, &in);
  // The caller fills in the type before asking, and it decides which field of the value is
  // answered.
  PanelValue out{VAL_FLOAT, 0, 0.0};
  real->getControlTag(real, TAG_VALUE, &out);
  EXPECT_EQ(out.floatValue, 3.0);
  in = {VAL_FLOAT, 0, 2.75};
  real->setControlTag(real, TAG_VALUE, &in);
  out = {VAL_INT, 0, 0.0};
  real->getControlTag(real, TAG_VALUE, &out);
  // The fraction is cut off, not rounded, so 2.75 reads as 2.
  EXPECT_EQ(out.intValue, 2);
  whole->setControlTag(whole, TAG_VALUE, &in);
  EXPECT_EQ(getInt(whole, TAG_VALUE), 2);
  in = {VAL_INT, 20000, 0.0};
  whole->setControlTag(whole, TAG_VALUE, &in);
  // The slider's range ends at 9999, but it binds only what a person enters, not what is set
  // through the tag.
  EXPECT_EQ(getInt(whole, TAG_VALUE), 20000) << "what the module sets is kept as given";
}

TEST_F(Toolkit, AFloatBeyondEveryIntegerReadsAsTheNearestOne) {
  PanelControl *real = make(KIND_FLOAT, desc(DESC_FLOAT));
  PanelControl *whole = make(KIND_MINI_SLIDER, desc(DESC_RANGE, 200, 0, 9999));
  // In C++ it is undefined to cast NaN or a double beyond the integer's range, so the toolkit has
  // to handle these before it converts. The float field converts when it is read, the slider
  // already when it is set, and both must give the same answer; -2.5 goes toward zero.
  const struct {
    double set;
    intptr_t read;
  } cases[] = {{1e300, INTPTR_MAX}, {-1e300, INTPTR_MIN}, {std::nan(""), 0}, {-2.5, -2}};
  for (const auto &c : cases) {
    PanelValue in{VAL_FLOAT, 0, c.set};
    real->setControlTag(real, TAG_VALUE, &in);
    PanelValue out{VAL_INT, 0, 0.0};
    real->getControlTag(real, TAG_VALUE, &out);
    EXPECT_EQ(out.intValue, c.read) << c.set;
    whole->setControlTag(whole, TAG_VALUE, &in);
    whole->getControlTag(whole, TAG_VALUE, &out);
    EXPECT_EQ(out.intValue, c.read) << c.set;
  }
}

TEST_F(Toolkit, AnErasedControlIsInertUntilRendered) {
  PanelControl *list = make(KIND_ITEM_LIST, desc(DESC_ITEM, 0, HOST_OBJECT, 0, 0, 250));
  // The item is added after the list was made, so the list has to look at the scene when it is
  // used.
  scene.add(hostsim::ItemKind::Object, "Box");
  list->drawControl(list, MODE_ERASE);
  EXPECT_EQ(refusal([&] { user().set(rec(list), "Box"); }),
            "item list #0 is hidden and cannot be operated");
  // Naming the hidden list and searching for a list that is shown are two separate ways in, and
  // each refuses with its own message.
  EXPECT_EQ(refusal([&] { user().pickItem("Box"); }), "no item list is shown");
  list->drawControl(list, MODE_REFRESH);
  EXPECT_TRUE(rec(list).erased) << "a refresh does not show it";
  list->drawControl(list, MODE_RENDER);
  user().pickItem("Box");
  // The control holds the item's id, not its place in the list.
  EXPECT_EQ(static_cast<ItemId>(rec(list).intValue), scene.items()[0].id);
  EXPECT_EQ(toolkit.shownText(rec(list)), "Box");
}

TEST_F(Toolkit, ItemListsListTheirKindAndBonesOfEveryObject) {
  ItemId a = scene.add(hostsim::ItemKind::Object, "A");
  ItemId b = scene.add(hostsim::ItemKind::Object, "B");
  // B's bone is added before A's, yet a1 is listed first: bones follow the order of their objects,
  // not the order they were added in.
  scene.add(hostsim::ItemKind::Bone, "b1", 0, b);
  scene.add(hostsim::ItemKind::Bone, "a1", 0, a);
  scene.add(hostsim::ItemKind::Light, "Sun");
  auto names = [&](int32_t kind) {
    std::vector<std::string> listed;
    PanelControl *list = make(KIND_ITEM_LIST, desc(DESC_ITEM, 0, kind, 0, 0, 250));
    for (const hostsim::ListEntry &entry : toolkit.listEntries(rec(list))) {
      listed.push_back(entry.name);
    }
    return listed;
  };
  EXPECT_EQ(names(HOST_OBJECT), (std::vector<std::string>{"(none)", "A", "B"}));
  EXPECT_EQ(names(HOST_BONE), (std::vector<std::string>{"(none)", "a1", "b1"}));
  EXPECT_EQ(names(HOST_LIGHT), (std::vector<std::string>{"(none)", "Sun"}));
  // A scene without cameras still gives the "(none)" entry, so a list is never empty.
  EXPECT_EQ(names(HOST_CAMERA), (std::vector<std::string>{"(none)"}));
}

// The callback has to be a plain function, so the vector it writes to arrives through the user
// data.
void HOST_CALL recordDraw(PanelControl *control, void *userData) {
  auto *seen = static_cast<std::vector<PanelControl *> *>(userData);
  seen->push_back(control);
}

TEST_F(Toolkit, AnAreaIsPaintedByItsDrawCallbackWithItsUserData) {
  PanelControl *area = make(KIND_AREA, desc(DESC_SIZE, 100, 40));
  std::vector<PanelControl *> seen;
  PanelValue fn{VAL_INT, reinterpret_cast<intptr_t>(recordDraw), 0.0};
  PanelValue data{VAL_INT, reinterpret_cast<intptr_t>(&seen), 0.0};
  area->setControlTag(area, TAG_DRAW_FN, &fn);
  area->setControlTag(area, TAG_USER_DATA, &data);
  // Rendering and refreshing each paint once. The erase does not paint, nor does the refresh after
  // it, so two calls are expected from four.
  area->drawControl(area, MODE_RENDER);
  area->drawControl(area, MODE_REFRESH);
  area->drawControl(area, MODE_ERASE);
  area->drawControl(area, MODE_REFRESH);
  EXPECT_EQ(seen, (std::vector<PanelControl *>{area, area})) << "not while erased";
  PanelValue owner{VAL_INT, 0, 0.0};
  // The owner comes back as an integer that holds the panel's handle.
  area->getControlTag(area, TAG_PANEL, &owner);
  EXPECT_EQ(reinterpret_cast<Panel *>(owner.intValue), panel);
}

TEST_F(Toolkit, RecordsEveryDrawingOperation) {
  services->drawOps->plotPixel(panel, PAL_TEXT, 3, 4);
  services->drawOps->fillBox(panel, PAL_ROW_BG, 1, 2, 30, 40);
  services->drawOps->writeText(panel, "Put", PAL_SEL_TEXT, 5, 6);
  std::vector<hostsim::PanelOp> plots = toolkit.opsNamed("plotPixel");
  std::vector<hostsim::PanelOp> fills = toolkit.opsNamed("fillBox");
  std::vector<hostsim::PanelOp> texts = toolkit.opsNamed("writeText");
  ASSERT_EQ(plots.size(), 1u);
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(texts.size(), 1u);
  // Tuples compare all fields at once, so swapped arguments such as x and y cannot pass unnoticed.
  EXPECT_EQ(std::make_tuple(plots[0].colour, plots[0].x, plots[0].y),
            std::make_tuple(PAL_TEXT, 3, 4));
  EXPECT_EQ(std::make_tuple(fills[0].colour, fills[0].x, fills[0].y, fills[0].w, fills[0].h),
            std::make_tuple(PAL_ROW_BG, 1, 2, 30, 40));
  EXPECT_EQ(std::make_tuple(texts[0].text, texts[0].colour, texts[0].x, texts[0].y),
            std::make_tuple(std::string("Put"), PAL_SEL_TEXT, 5, 6));
}

TEST_F(Toolkit, FindsControlsByLabelRowLabelNumberAndKindAndPlace) {
  const char *const none[] = {nullptr};
  PanelControl *label = make(KIND_TEXT, desc(DESC_TEXT, reinterpret_cast<intptr_t>(none)), "Rate");
  PanelControl *field = make(KIND_FLOAT, desc(DESC_FLOAT));
  PanelControl *first = make(KIND_BOOL_BUTTON, desc(DESC_SIZE, 67, 0), "World");
  PanelControl *second = make(KIND_BOOL_BUTTON, desc(DESC_SIZE, 67, 0), "World");
  PanelValue v{VAL_INT, 0, 0.0};
  // The field is moved onto the label's row and starts 7 pixels inside the label's right edge, at
  // 15 + 36 - 7 = 44. The label must name the field despite this overlap.
  v.intValue = getInt(label, TAG_X) + getInt(label, TAG_W) - 7;  // as the module shifts it
  field->setControlTag(field, TAG_X, &v);
  v.intValue = getInt(label, TAG_Y);
  field->setControlTag(field, TAG_Y, &v);
  // Per control but the label, the names that find it: what --controls prints.
  using Names = std::vector<std::vector<std::string>>;
  auto names = [&] {
    Names all;
    for (const auto &entry : user().namedControls()) all.push_back(entry.names);
    return all;
  };
  // Names match in any case and with blanks around them. "#" counts all controls from 0, the label
  // included, while a kind and place counts from 1 within that kind, so the second World is both
  // #3 and toggle button 2.
  const struct {
    const char *name;
    PanelControl *found;
  } cases[] = {
      {"rate", field},          {"#1", field},
      {"float field 1", field}, {" Toggle Button 1 ", first},
      {"#3", second},           {"toggle button 2", second},
  };
  for (const auto &c : cases) EXPECT_EQ(&user().find(c.name), &rec(c.found)) << c.name;
  // With two shown controls of one label, the search refuses instead of taking the first, and its
  // message offers names that do work.
  EXPECT_EQ(refusal([&] { user().find("World"); }),
            "\"World\" names 2 controls; name one by its number or by its kind and place, such "
            "as #2 or \"toggle button 1\"");
  EXPECT_EQ(names(), (Names{{"Rate", "#1", "float field 1"},
                            {"#2", "toggle button 1"},
                            {"#3", "toggle button 2"}}))
      << "two Worlds name neither";
  // Hiding one World leaves the label to the other. Numbers and places do not move when a control
  // is hidden, so names such as #3 stay good.
  first->drawControl(first, MODE_ERASE);
  EXPECT_EQ(&user().find("World"), &rec(second)) << "the shown one of the two";
  EXPECT_EQ(names(), (Names{{"Rate", "#1", "float field 1"},
                            {"#2", "toggle button 1"},
                            {"World", "#3", "toggle button 2"}}));
  // A number or place that is well formed but too high is answered with the count there is. "#-1"
  // and "popup x" are not of that form and are looked up as plain labels.
  const struct {
    const char *name, *error;
  } missing[] = {
      {"Nothing", "no control \"Nothing\""},
      {"#4", "no control #4: the panel has 4 (#0 to #3)"},
      {"toggle button 3", "no control \"toggle button 3\": the panel has 2 toggle button controls"},
      {"area 1", "no control \"area 1\": the panel has 0 area controls"},
      {"#-1", "no control \"#-1\""},
      {"popup x", "no control \"popup x\""},
  };
  for (const auto &c : missing) EXPECT_EQ(refusal([&] { user().find(c.name); }), c.error);
}

TEST_F(Toolkit, UserValuesAreCheckedAndKeptToTheControlsRange) {
  PanelControl *slider = make(KIND_MINI_SLIDER, desc(DESC_RANGE, 200, 0, 9999));
  PanelControl *popup =
      make(KIND_POPUP, desc(DESC_CHOICE, reinterpret_cast<intptr_t>(kTwoItems), 60));
  PanelControl *toggle = make(KIND_BOOL, desc(DESC_BOOL), "On");
  // The rows run in order on the same three controls, and a refused value must leave what the row
  // before it set: "1.5" still finds the 0 that "-3" was held to. A popup takes an item's text in
  // any case or its index, here 0 or 1.
  const struct {
    PanelControl *control;
    std::string value;
    bool taken;
    intptr_t held;
  } cases[] = {
      {slider, "12", true, 12},
      {slider, "20000", true, 9999},
      {slider, "-3", true, 0},
      {slider, "1.5", false, 0},
      {slider,
       std::string("7\0"
                   "5",
                   3),
       false, 0},
      {popup, "three", true, 1},
      {popup, "0", true, 0},
      {popup, "Two", false, 0},
      {popup, "2", false, 0},
      {popup, std::string("1\0", 2), false, 0},
      {toggle, "on", true, 1},
      {toggle, "maybe", false, 1},
      {toggle, "off", true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(refusal([&] { user().set(rec(c.control), c.value); }).empty(), c.taken);
    EXPECT_EQ(rec(c.control).intValue, c.held);
  }
}

TEST_F(Toolkit, AHandleUsedAfterItsPanelIsDestroyedIsReported) {
  PanelControl *button = make(KIND_BUTTON, desc(DESC_SIZE, 50, 0), "Go");
  // The misuse below is intended, so its reports are collected and compared as texts.
  testing_support::GatheredViolations violations;
  services->destroyPanel(panel);
  // The button's real x would be 15, so 0 shows that the call was not served. The call goes
  // through the button's own record, which must therefore stay readable after the panel is
  // destroyed.
  EXPECT_EQ(getInt(button, TAG_X), 0);
  button->drawControl(button, MODE_RENDER);
  services->drawOps->plotPixel(panel, PAL_TEXT, 0, 0);
  EXPECT_EQ(services->openPanel(panel, PANEL_OPEN_FLAGS), 0);
  services->destroyPanel(panel);
  EXPECT_EQ(violations.texts, (std::vector<std::string>{
                                  "button \"Go\": getControlTag after its panel was destroyed",
                                  "button \"Go\": drawControl after its panel was destroyed",
                                  "panel 0: plotPixel after destroyPanel",
                                  "panel 0: openPanel after destroyPanel",
                                  "panel 0: destroyPanel after destroyPanel",
                              }));
}

TEST_F(Toolkit, OpenPanelHandsThePanelToTheDriverAndReturnsItsAnswer) {
  EXPECT_EQ(services->openPanel(panel, PANEL_OPEN_FLAGS), 0) << "no driver: the user cancels";
  testing_support::GatheredViolations violations;
  bool wasOpen = false;
  // The driver runs inside openPanel, and what it returns becomes the result.
  toolkit.driver = [&](ToolkitPanel &p) {
    wasOpen = p.open;
    // Opening again from inside the driver must answer 0 without running the driver a second time,
    // which would never end.
    EXPECT_EQ(services->openPanel(panel, PANEL_OPEN_FLAGS), 0);
    return 1;
  };
  EXPECT_EQ(services->openPanel(panel, PANEL_OPEN_FLAGS), 1);
  EXPECT_TRUE(wasOpen);
  // The open flag has to be cleared once the driver returns, or the next openPanel would be
  // refused.
  EXPECT_FALSE(toolkit.panel(panel)->open);
  EXPECT_EQ(violations.texts,
            std::vector<std::string>{"panel 0: openPanel while another panel is open"});
}

// A handle no toolkit gave out, or one whose toolkit is gone, reaches nothing:
// the call is answered with nothing, and reported.
TEST_F(Toolkit, AHandleNoToolkitGaveOutIsReportedAndAnsweredWithNothing) {
  PanelControl *button = make(KIND_BUTTON, desc(DESC_SIZE, 50, 0), "Go");
  // The copy has working function pointers, so the call does reach the toolkit. A handle is known
  // by its address, not by what it contains.
  PanelControl stray = *button;  // a copy of the record: a handle never given out
  testing_support::GatheredViolations violations;
  PanelValue value{VAL_INT, 77, 0.0};
  stray.getControlTag(&stray, TAG_X, &value);
  // The value is left as it was, so a caller keeps what it put in before the call.
  EXPECT_EQ(value.intValue, 77);
  EXPECT_EQ(services->createPanel("Stray", nullptr), nullptr);
  EXPECT_EQ(violations.texts,
            (std::vector<std::string>{"getControlTag with a handle no toolkit gave out",
                                      "createPanel with a handle no toolkit gave out"}));
}

}  // namespace
