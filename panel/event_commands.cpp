#include "panel/event_commands.h"

#include <stdio.h>
#include <string.h>

#include "model/motion_instance.h"
#include "model/sort_events.h"
#include "panel/channel_groups.h"
#include "panel/controls.h"
#include "panel/panel_values.h"
#include "services/module_services.h"

namespace {

// Del gives the deleted event this put frame, so the sort moves it behind the rest.
constexpr int32_t kDeletedPutFrame = 0x7fff;

// The list that serves an item type, null for a type outside 0 to 3.
PanelControl *itemListOf(MotionInstance *m, int32_t itemType) {
  switch (itemType) {
    case ITEM_TYPE_OBJECT:
      return m->objectListCtl;
    case ITEM_TYPE_BONE:
      return m->boneListCtl;
    case ITEM_TYPE_CAMERA:
      return m->cameraListCtl;
    case ITEM_TYPE_LIGHT:
      return m->lightListCtl;
    default:
      return nullptr;
  }
}

// The selected event's index, or -1. A selection at or past eventCount (a scene
// load can leave one behind a shorter list) counts as none.
int32_t selection(const MotionInstance *m) {
  int32_t selected = m->selectedEvent;
  return selected >= 0 && selected < m->eventCount ? selected : -1;
}

void refresh(PanelControl *control) {
  control->drawControl(control, MODE_REFRESH);
}

}  // namespace

void HOST_CALL itemTypeChanged(PanelControl *control, void *instance) {
  (void)control;
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  showItemList(m, getIntTag(m->itemTypeCtl, TAG_VALUE));
}

void HOST_CALL addEvent(PanelControl *control, void *instance) {
  (void)control;
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  if (m->eventCount >= MAX_EVENTS) return;

  int32_t putFrame = getIntTag(m->putFrameCtl, TAG_VALUE);
  for (int32_t i = 0; i < m->eventCount; ++i) {
    if (m->events[i].putFrame == putFrame) {
      if (hostMessages) hostMessages->info("can't add event same put frame.", "");
      return;
    }
  }

  int32_t itemType = getIntTag(m->itemTypeCtl, TAG_VALUE);
  // A type outside 0 to 3 (left in the choice by Edit of such an event) has no list.
  PanelControl *list = itemListOf(m, itemType);
  ItemId itemId = list ? static_cast<ItemId>(getIntTag(list, TAG_VALUE)) : 0;

  int32_t startFrame = getIntTag(m->startFrameCtl, TAG_VALUE);
  int32_t endFrame = getIntTag(m->endFrameCtl, TAG_VALUE);
  double playRate = getFloatTag(m->playRateCtl, TAG_VALUE);
  // Per group: its World switch sets the world bit of all three channels.
  ChannelAssign assign[CHANNEL_COUNT];
  double amplitude[CHANNEL_COUNT];
  for (const ChannelGroup &group : kChannelGroups) {
    int32_t worldBit = getIntTag(m->*group.world, TAG_VALUE) > 0 ? ASSIGN_WORLD : 0;
    for (int32_t k = 0; k < 3; ++k) {
      assign[group.firstChannel + k] = getIntTag(m->*group.assign[k], TAG_VALUE) | worldBit;
    }
    for (int32_t k = 0; k < 3; ++k) {
      amplitude[group.firstChannel + k] = getFloatTag(m->*group.amplitude[k], TAG_VALUE);
    }
  }

  MotionEvent &event = m->events[m->eventCount];
  event.itemType = itemType;
  event.itemId = itemId;
  event.resolved = 1;
  // The record names its own source: save writes itemName when there is no
  // item, and a name a deleted event left in the slot would come back as this
  // event's source when the scene is loaded again.
  const char *name = itemId != 0 && hostItemInfo ? hostItemInfo->name(itemId) : nullptr;
  snprintf(event.itemName, sizeof event.itemName, "%s", name ? name : "");
  event.putFrame = putFrame;
  event.startFrame = startFrame;
  event.endFrame = endFrame;
  event.playRate = playRate;
  for (int32_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
    event.assign[channel] = assign[channel];
    event.amplitude[channel] = amplitude[channel];
  }

  m->eventCount += 1;
  sortEvents(m);
  refresh(m->eventViewCtl);
}

void HOST_CALL deleteEvent(PanelControl *control, void *instance) {
  (void)control;
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  int32_t selected = selection(m);
  if (selected < 0) return;

  // The sort carries the deleted event to the end only when every other put
  // frame is below its marker; otherwise take it out by hand so that exactly
  // the selected event leaves the list.
  bool sortCarriesIt = true;
  for (int32_t i = 0; i < m->eventCount; ++i) {
    if (i != selected && m->events[i].putFrame >= kDeletedPutFrame) sortCarriesIt = false;
  }
  m->events[selected].putFrame = kDeletedPutFrame;
  m->selectedEvent = -1;
  if (sortCarriesIt) {
    sortEvents(m);
    m->eventCount -= 1;
  } else {
    MotionEvent deleted = m->events[selected];
    memmove(&m->events[selected], &m->events[selected + 1],
            sizeof(MotionEvent) * static_cast<size_t>(m->eventCount - 1 - selected));
    m->events[m->eventCount - 1] = deleted;
    m->eventCount -= 1;
    sortEvents(m);
  }
  m->eventViewCtl->drawControl(m->eventViewCtl, MODE_RENDER);
}

void HOST_CALL editEvent(PanelControl *control, void *instance) {
  (void)control;
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  int32_t selected = selection(m);
  if (selected < 0) return;
  const MotionEvent &e = m->events[selected];

  setIntTag(m->putFrameCtl, TAG_VALUE, e.putFrame);
  setIntTag(m->itemTypeCtl, TAG_VALUE, e.itemType);
  if (PanelControl *list = itemListOf(m, e.itemType)) {
    setIntTag(list, TAG_VALUE, static_cast<int32_t>(e.itemId));
  }
  setIntTag(m->startFrameCtl, TAG_VALUE, e.startFrame);
  setIntTag(m->endFrameCtl, TAG_VALUE, e.endFrame);
  setFloatTag(m->playRateCtl, TAG_VALUE, e.playRate);
  for (const ChannelGroup &group : kChannelGroups) {
    // The World switch takes the bit of the group's first word only.
    const ChannelAssign *words = &e.assign[group.firstChannel];
    setIntTag(m->*group.world, TAG_VALUE, (words[0] & ASSIGN_WORLD) ? 1 : 0);
    for (int32_t k = 0; k < 3; ++k) {
      setIntTag(m->*group.assign[k], TAG_VALUE, words[k] & ASSIGN_CHANNEL_MASK);
    }
    for (int32_t k = 0; k < 3; ++k) {
      setFloatTag(m->*group.amplitude[k], TAG_VALUE, e.amplitude[group.firstChannel + k]);
    }
  }

  // Setting a value does not redraw.
  refresh(m->itemTypeCtl);
  showItemList(m, e.itemType);
  PanelControl *changed[] = {m->putFrameCtl, m->startFrameCtl, m->endFrameCtl, m->playRateCtl};
  for (PanelControl *changedControl : changed) refresh(changedControl);
  for (const ChannelGroup &group : kChannelGroups) {
    refresh(m->*group.world);
    for (PanelControl *MotionInstance::*assign : group.assign) refresh(m->*assign);
    for (PanelControl *MotionInstance::*amplitude : group.amplitude) refresh(m->*amplitude);
  }
}
