#include "panel/controls.h"

#include <string.h>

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
    panelDesc.kind = kind;
    panelDesc.word[0] = w0;
    panelDesc.word[1] = w1;
    panelDesc.word[2] = w2;
    panelDesc.word[3] = w3;
    panelDesc.word[4] = w4;
  }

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

}  // namespace

void buildFixedLists(FixedLists &lists) {
  const char *itemTypes[] = {"   Object   ", "Bone", "Camera", "Light", nullptr};
  const char *assigns[] = {"(none)", "X", "Y", "Z", "H", "P", "B", nullptr};
  memcpy(lists.itemTypes, itemTypes, sizeof itemTypes);
  memcpy(lists.assigns, assigns, sizeof assigns);
  lists.empty[0] = nullptr;
}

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

  m->startFrameLabel = make.text("Start frame");
  if (make.failed()) return false;
  placeBelow(m->putFrameLabel, m->startFrameLabel, kRowGap);

  m->startFrameCtl = make.frameSlider();
  m->xAssignCtl = make.assignPopup("X assign");
  m->xAmplitudeCtl = make.floatField();
  m->hAssignCtl = make.assignPopup("H assign");
  m->hAmplitudeCtl = make.floatField();
  if (make.failed()) return false;
  placeRow(m->startFrameLabel, m->startFrameCtl, m->xAssignCtl, m->xAmplitudeCtl, m->hAssignCtl,
           m->hAmplitudeCtl);

  m->endFrameLabel = make.text("End frame");
  if (make.failed()) return false;
  placeBelow(m->startFrameLabel, m->endFrameLabel, kRowGap);

  m->endFrameCtl = make.frameSlider();
  m->yAssignCtl = make.assignPopup("Y assign");
  m->yAmplitudeCtl = make.floatField();
  m->pAssignCtl = make.assignPopup("P assign");
  m->pAmplitudeCtl = make.floatField();
  if (make.failed()) return false;
  placeRow(m->endFrameLabel, m->endFrameCtl, m->yAssignCtl, m->yAmplitudeCtl, m->pAssignCtl,
           m->pAmplitudeCtl);

  m->playRateLabel = make.text("Play rate");
  if (make.failed()) return false;
  placeBelow(m->endFrameLabel, m->playRateLabel, kRowGap);

  m->playRateCtl = make.floatField();
  m->zAssignCtl = make.assignPopup("Z assign");
  m->zAmplitudeCtl = make.floatField();
  m->bAssignCtl = make.assignPopup("B assign");
  m->bAmplitudeCtl = make.floatField();
  if (make.failed()) return false;
  placeRow(m->playRateLabel, m->playRateCtl, m->zAssignCtl, m->zAmplitudeCtl, m->bAssignCtl,
           m->bAmplitudeCtl);

  m->eventListLabel = make.text("Event list");
  if (make.failed()) return false;
  placeBelow(m->playRateLabel, m->eventListLabel, kRowGap);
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
  shiftX(m->playRateCtl, -7);
  stackOn(m->objectListCtl, m->boneListCtl, m->cameraListCtl, m->lightListCtl);

  // The X, Y, Z channels under their "World" and "Amplitude" heads.
  shiftX(m->xAssignCtl, 5);
  alignRight(m->xAssignCtl, m->yAssignCtl, m->zAssignCtl, m->posWorldCtl);
  shiftX(m->posWorldCtl, 6);
  alignRight(m->xAmplitudeCtl, m->yAmplitudeCtl, m->zAmplitudeCtl, m->posAmplitudeLabel);

  // The H, P, B channels likewise, with "Enable" at the right end of the item-list row.
  shiftX(m->hAssignCtl, 5);
  alignRight(m->hAssignCtl, m->pAssignCtl, m->bAssignCtl, m->rotWorldCtl);
  shiftX(m->rotWorldCtl, 6);
  alignRight(m->hAmplitudeCtl, m->pAmplitudeCtl, m->bAmplitudeCtl, m->rotAmplitudeLabel,
             m->enableCtl);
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

void loadDefaults(MotionInstance *m) {
  setIntTag(m->enableCtl, TAG_VALUE, m->enable);

  setIntTag(m->putFrameCtl, TAG_VALUE, 0);
  setIntTag(m->startFrameCtl, TAG_VALUE, 0);
  setIntTag(m->endFrameCtl, TAG_VALUE, static_cast<int32_t>(kFrameMax));
  setFloatTag(m->playRateCtl, TAG_VALUE, 1.0);

  setIntTag(m->posWorldCtl, TAG_VALUE, 0);
  setIntTag(m->xAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setIntTag(m->yAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setIntTag(m->zAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setFloatTag(m->xAmplitudeCtl, TAG_VALUE, 1.0);
  setFloatTag(m->yAmplitudeCtl, TAG_VALUE, 1.0);
  setFloatTag(m->zAmplitudeCtl, TAG_VALUE, 1.0);

  setIntTag(m->rotWorldCtl, TAG_VALUE, 0);
  setIntTag(m->hAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setIntTag(m->pAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setIntTag(m->bAssignCtl, TAG_VALUE, ASSIGN_NONE);
  setFloatTag(m->hAmplitudeCtl, TAG_VALUE, 1.0);
  setFloatTag(m->pAmplitudeCtl, TAG_VALUE, 1.0);
  setFloatTag(m->bAmplitudeCtl, TAG_VALUE, 1.0);

  setIntTag(m->itemTypeCtl, TAG_VALUE, ITEM_TYPE_OBJECT);
  showItemList(m, ITEM_TYPE_OBJECT);
}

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
  if (itemType < ITEM_TYPE_OBJECT || itemType > ITEM_TYPE_LIGHT) return;
  PanelControl *lists[] = {m->objectListCtl, m->boneListCtl, m->cameraListCtl, m->lightListCtl};
  for (int32_t type = ITEM_TYPE_OBJECT; type <= ITEM_TYPE_LIGHT; ++type) {
    if (type != itemType) lists[type]->drawControl(lists[type], MODE_ERASE);
  }
  lists[itemType]->drawControl(lists[itemType], MODE_RENDER);
}
