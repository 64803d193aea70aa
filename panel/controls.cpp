/*
 * Creates the settings panel's controls, lays them out, gives them their opening values and hooks
 * up their callbacks. buildFixedLists runs first, because the control descriptors point into its
 * lists. createAndPlaceControls then stores the handles in the instance, which must already hold
 * its panel services and global function. loadDefaults and bindCallbacks work through those
 * handles, so they come only after creation has returned true. While the panel is open,
 * itemTypeChanged and editEvent call showItemList to switch the visible item list.
 */
#include "panel/controls.h"

#include <string.h>

#include "panel/channel_groups.h"
#include "panel/event_commands.h"
#include "panel/event_list_buttons.h"
#include "panel/event_list_view.h"
#include "panel/layout.h"
#include "panel/panel_values.h"

namespace {

// Descriptor values of the controls.
constexpr intptr_t kPopupWidth = 60;
constexpr intptr_t kItemListWidth = 250;
constexpr intptr_t kSliderWidth = 200;
// Upper end of the three frame sliders and also the end frame the panel opens with.
constexpr intptr_t kFrameMax = 9999;
constexpr intptr_t kWorldWidth = 67;
constexpr intptr_t kEventViewWidth = 557;
constexpr intptr_t kEventViewHeight = 220;  // a header band and ten rows of 20
constexpr intptr_t kEventButtonWidth = 100;
constexpr intptr_t kFileButtonWidth = 50;
constexpr int32_t kRowGap = 15;  // between the bottom of one row and the next row's label

// Fills the shared descriptor and creates one control from it. Once a creation
// failed, every later one is skipped, so the caller can check once per step.
class ControlBuilder {
 public:
  ControlBuilder(PanelServices *services, Panel *panel, GlobalFunc *global, const FixedLists &lists)
      : services_(services), panel_(panel), global_(global), lists_(lists) {}

  bool failed() const { return failed_; }

  // A text has no options, so its descriptor points at the list whose single entry is the
  // terminating null.
  PanelControl *text(const char *label) {
    describe(DESC_TEXT, reinterpret_cast<intptr_t>(lists_.empty));
    return create(KIND_TEXT, label);
  }
  PanelControl *itemTypeChoice() {
    describe(DESC_CHOICE, reinterpret_cast<intptr_t>(lists_.itemTypes), 0);
    return create(KIND_CHOICE, "");
  }
  PanelControl *assignPopup(const char *label) {
    describe(DESC_CHOICE, reinterpret_cast<intptr_t>(lists_.assigns), kPopupWidth);
    return create(KIND_POPUP, label);
  }
  // The host's global function goes in word 0 and the item kind in word 1; the width belongs in
  // word 4, hence the two zeros between.
  PanelControl *itemList(int32_t hostKind) {
    describe(DESC_ITEM, reinterpret_cast<intptr_t>(global_), hostKind, 0, 0, kItemListWidth);
    return create(KIND_ITEM_LIST, "");
  }
  PanelControl *frameSlider() {
    describe(DESC_RANGE, kSliderWidth, 0, kFrameMax);
    return create(KIND_MINI_SLIDER, "");
  }
  PanelControl *floatField() {
    describe(DESC_FLOAT);
    return create(KIND_FLOAT, "");
  }
  PanelControl *boolSwitch(const char *label) {
    describe(DESC_BOOL);
    return create(KIND_BOOL, label);
  }
  PanelControl *boolButton(const char *label, intptr_t width) {
    describe(DESC_SIZE, width, 0);
    return create(KIND_BOOL_BUTTON, label);
  }
  PanelControl *button(const char *label, intptr_t width) {
    describe(DESC_SIZE, width, 0);
    return create(KIND_BUTTON, label);
  }
  PanelControl *area(intptr_t width, intptr_t height) {
    describe(DESC_SIZE, width, height);
    return create(KIND_AREA, "");
  }

 private:
  // Words a kind does not use are 0, so no previous control's words linger.
  void describe(int32_t kind, intptr_t w0 = 0, intptr_t w1 = 0, intptr_t w2 = 0, intptr_t w3 = 0,
                intptr_t w4 = 0) {
    // panelDesc is shared by all controls, so it must be filled right before the createControl
    // call that reads it.
    panelDesc.kind = kind;
    panelDesc.word[0] = w0;
    panelDesc.word[1] = w1;
    panelDesc.word[2] = w2;
    panelDesc.word[3] = w3;
    panelDesc.word[4] = w4;
  }

  // A failure sticks: this call and every later one return null, and those nulls land in the
  // instance's handles. Callers must therefore test failed() before they pass new handles to a
  // layout function.
  PanelControl *create(const char *kind, const char *label) {
    if (failed_) return nullptr;
    PanelControl *control = services_->createControl(panel_, kind, &panelDesc, label);
    if (!control) failed_ = true;
    return control;
  }

  PanelServices *services_;
  Panel *panel_;
  GlobalFunc *global_;
  const FixedLists &lists_;
  bool failed_ = false;
};

// A row of the panel that begins with a label and a frame or rate control.
struct ChannelRow {
  // Members are named by pointer so that the row loop can write the new handles straight into the
  // instance.
  PanelControl *MotionInstance::*label;
  const char *text;
  PanelControl *MotionInstance::*first;
  bool frameSlider;  // else a float field
};

}  // namespace

void buildFixedLists(FixedLists &lists) {
  // The order is the meaning: addEvent stores the chosen index in the event. "Camera" is entry 2,
  // and showItemList uses the same number to pick the camera list.
  const char *itemTypes[] = {"   Object   ", "Bone", "Camera", "Light", nullptr};
  // The index becomes the channel part of an assign word: "H" is entry 4, to which addEvent adds
  // the world bit and from which editEvent masks it off again.
  const char *assigns[] = {"(none)", "X", "Y", "Z", "H", "P", "B", nullptr};
  // Only pointers to string literals are copied. The arrays in FixedLists hold exactly these 5 and
  // 8 entries, terminator included, so a new option needs a larger array there too.
  memcpy(lists.itemTypes, itemTypes, sizeof itemTypes);
  memcpy(lists.assigns, assigns, sizeof assigns);
  lists.empty[0] = nullptr;
}

// Creation and placement alternate, since a row is placed relative to controls that already exist.
// On false some handles are set and others are null or untouched; the caller destroys the panel
// and restores the instance from its copy.
bool createAndPlaceControls(MotionInstance *m, Panel *panel, const FixedLists &lists) {
  ControlBuilder make(m->panelServices, panel, m->globalFunc, lists);

  m->itemTypeLabel = make.text("Item type");
  m->itemTypeCtl = make.itemTypeChoice();
  if (make.failed()) return false;
  placeRow(m->itemTypeLabel, m->itemTypeCtl);

  m->itemListLabel = make.text("Item list");
  if (make.failed()) return false;
  placeBelow(m->itemTypeLabel, m->itemListLabel, kRowGap);

  m->objectListCtl = make.itemList(HOST_OBJECT);
  if (make.failed()) return false;
  placeRow(m->itemListLabel, m->objectListCtl);

  // The other three item lists are created here but get their place only from stackOn below, once
  // the object list has its final column.
  m->boneListCtl = make.itemList(HOST_BONE);
  m->cameraListCtl = make.itemList(HOST_CAMERA);
  m->lightListCtl = make.itemList(HOST_LIGHT);
  m->enableCtl = make.boolSwitch("Enable");
  if (make.failed()) return false;
  placeRow(m->objectListCtl, m->enableCtl);

  m->putFrameLabel = make.text("Put frame");
  if (make.failed()) return false;
  placeBelow(m->itemListLabel, m->putFrameLabel, kRowGap);

  m->putFrameCtl = make.frameSlider();
  m->posWorldCtl = make.boolButton("World", kWorldWidth);
  m->posAmplitudeLabel = make.text("Amplitude");
  m->rotWorldCtl = make.boolButton("World", kWorldWidth);
  m->rotAmplitudeLabel = make.text("Amplitude");
  if (make.failed()) return false;
  placeRow(m->putFrameLabel, m->putFrameCtl, m->posWorldCtl, m->posAmplitudeLabel, m->rotWorldCtl,
           m->rotAmplitudeLabel);

  // Three rows, each a labelled frame or rate control, then one channel of
  // each group: its assign popup and its amplitude field.
  const ChannelRow rows[3] = {
      {&MotionInstance::startFrameLabel, "Start frame", &MotionInstance::startFrameCtl, true},
      {&MotionInstance::endFrameLabel, "End frame", &MotionInstance::endFrameCtl, true},
      {&MotionInstance::playRateLabel, "Play rate", &MotionInstance::playRateCtl, false},
  };
  // Each new label hangs below the previous one: "Start frame" under "Put frame", "End frame"
  // under that, then "Play rate".
  PanelControl *above = m->putFrameLabel;
  for (int32_t k = 0; k < 3; ++k) {
    PanelControl *&label = m->*rows[k].label;
    label = make.text(rows[k].text);
    if (make.failed()) return false;
    placeBelow(above, label, kRowGap);
    above = label;

    PanelControl *&first = m->*rows[k].first;
    first = rows[k].frameSlider ? make.frameSlider() : make.floatField();
    // Row k takes channel k of both groups: X and H for 0, Y and P for 1, Z and B for 2.
    for (const ChannelGroup &group : kChannelGroups) {
      m->*group.assign[k] = make.assignPopup(group.assignLabels[k]);
      m->*group.amplitude[k] = make.floatField();
    }
    if (make.failed()) return false;
    const ChannelGroup &position = kChannelGroups[0], &rotation = kChannelGroups[1];
    placeRow(label, first, m->*position.assign[k], m->*position.amplitude[k],
             m->*rotation.assign[k], m->*rotation.amplitude[k]);
  }

  m->eventListLabel = make.text("Event list");
  if (make.failed()) return false;
  placeBelow(m->playRateLabel, m->eventListLabel, kRowGap);
  // Aligned before its row of buttons is placed, which is why the label is missing from the common
  // alignment further down.
  alignRight(m->startFrameLabel, m->eventListLabel);

  m->addEventCtl = make.button("Add Event", kEventButtonWidth);
  m->delEventCtl = make.button("Del Event", kEventButtonWidth);
  m->editEventCtl = make.button("Edit Event", kEventButtonWidth);
  m->saveCtl = make.button("Save", kFileButtonWidth);
  m->loadCtl = make.button("Load", kFileButtonWidth);
  if (make.failed()) return false;
  placeRow(m->eventListLabel, m->addEventCtl, m->delEventCtl, m->editEventCtl, m->saveCtl,
           m->loadCtl);

  // The labels right-aligned on the longest, the first controls of the rows in one column.
  alignRight(m->startFrameLabel, m->itemTypeLabel, m->itemListLabel, m->putFrameLabel,
             m->endFrameLabel, m->playRateLabel);
  alignLeft(m->startFrameCtl, m->itemTypeCtl, m->objectListCtl, m->putFrameCtl, m->endFrameCtl,
            m->playRateCtl);
  // Must follow alignLeft, which would otherwise cancel the shift.
  shiftX(m->playRateCtl, -7);
  // All four lists share one spot, so just one may be visible at a time; showItemList sees to
  // that.
  stackOn(m->objectListCtl, m->boneListCtl, m->cameraListCtl, m->lightListCtl);

  // Each group's channels under their "World" and "Amplitude" heads; "Enable",
  // at the right end of the item-list row, over the H, P, B amplitudes.
  for (const ChannelGroup &group : kChannelGroups) {
    PanelControl *world = m->*group.world;
    // Null for the X, Y, Z group, and handed to alignRight as such; for H, P, B it is "Enable".
    PanelControl *over = group.overAmplitudes ? m->*group.overAmplitudes : nullptr;
    // The first popup moves before the others are aligned with it, so the shift carries to the
    // whole column. "World" gets its own extra shift only after that alignment.
    shiftX(m->*group.assign[0], 5);
    alignRight(m->*group.assign[0], m->*group.assign[1], m->*group.assign[2], world);
    shiftX(world, 6);
    alignRight(m->*group.amplitude[0], m->*group.amplitude[1], m->*group.amplitude[2],
               m->*group.amplitudeLabel, over);
  }
  // Has to wait until the loop has aligned "Enable" with the H, P, B amplitudes.
  shiftX(m->enableCtl, -6);

  // "Save" under the H popups, "Load" under the H amplitudes.
  alignRight(m->hAssignCtl, m->saveCtl);
  alignRight(m->hAmplitudeCtl, m->loadCtl);

  m->eventViewCtl = make.area(kEventViewWidth, kEventViewHeight);
  if (make.failed()) return false;
  placeBelow(m->eventListLabel, m->eventViewCtl, kRowGap);
  shiftX(m->eventViewCtl, -12);
  return true;
}

// Writes to controls only, not to the instance's events. "Enable" alone reflects the instance;
// activateInterface reads it back on OK.
void loadDefaults(MotionInstance *m) {
  setIntTag(m->enableCtl, TAG_VALUE, m->enable);

  setIntTag(m->putFrameCtl, TAG_VALUE, 0);
  setIntTag(m->startFrameCtl, TAG_VALUE, 0);
  // With start 0 and end 9999, an event added without touching the sliders spans their full range.
  setIntTag(m->endFrameCtl, TAG_VALUE, static_cast<int32_t>(kFrameMax));
  setFloatTag(m->playRateCtl, TAG_VALUE, 1.0);

  for (const ChannelGroup &group : kChannelGroups) {
    setIntTag(m->*group.world, TAG_VALUE, 0);
    for (PanelControl *MotionInstance::*assign : group.assign) {
      setIntTag(m->*assign, TAG_VALUE, ASSIGN_NONE);
    }
    for (PanelControl *MotionInstance::*amplitude : group.amplitude) {
      setFloatTag(m->*amplitude, TAG_VALUE, 1.0);
    }
  }

  // The choice and the visible list must agree, because addEvent reads the item from the list that
  // belongs to the chosen type.
  setIntTag(m->itemTypeCtl, TAG_VALUE, ITEM_TYPE_OBJECT);
  showItemList(m, ITEM_TYPE_OBJECT);
}

// Only the event view, the type choice and the buttons get callbacks. The value fields need none,
// as addEvent reads them when its button is pressed. The instance is passed by address, so it must
// stay in place while the panel is open.
void bindCallbacks(MotionInstance *m) {
  struct Binding {
    PanelControl *control;
    PanelCallback *onEvent;
  };
  setPointerTag(m->eventViewCtl, TAG_DRAW_FN, reinterpret_cast<void *>(drawEventList));
  const Binding bindings[] = {
      {m->eventViewCtl, clickEventList}, {m->itemTypeCtl, itemTypeChanged},
      {m->addEventCtl, addEvent},        {m->delEventCtl, deleteEvent},
      {m->editEventCtl, editEvent},      {m->saveCtl, saveEventList},
      {m->loadCtl, loadEventList},
  };
  for (const Binding &binding : bindings) {
    setPointerTag(binding.control, TAG_USER_DATA, m);
    setPointerTag(binding.control, TAG_EVENT_FN, reinterpret_cast<void *>(binding.onEvent));
  }
}

void showItemList(MotionInstance *m, int32_t itemType) {
  // editEvent passes the type stored in an event, which may lie outside 0 to 3 and would then
  // index past the array below.
  if (itemType < ITEM_TYPE_OBJECT || itemType > ITEM_TYPE_LIGHT) return;
  PanelControl *lists[] = {m->objectListCtl, m->boneListCtl, m->cameraListCtl, m->lightListCtl};
  for (int32_t type = ITEM_TYPE_OBJECT; type <= ITEM_TYPE_LIGHT; ++type) {
    // Erasing comes first because the lists overlap: an erase after the render could wipe the list
    // just drawn. For type 2, lists 0, 1 and 3 are erased, then the camera list is rendered.
    if (type != itemType) lists[type]->drawControl(lists[type], MODE_ERASE);
  }
  lists[itemType]->drawControl(lists[itemType], MODE_RENDER);
}
