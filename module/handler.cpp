#include "module/handler.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "model/motion_instance.h"
#include "motion/evaluate.h"
#include "persist/scene_lines.h"
#include "services/module_services.h"
#include "services/module_texts.h"

// The services activation stores (services/module_services.h), defined beside
// the one operation that writes them.
ItemInfo *hostItemInfo = nullptr;
SceneInfo *hostSceneInfo = nullptr;
Messages *hostMessages = nullptr;
FileRequestFunc *hostFileRequest = nullptr;

namespace vestrow {

namespace {

// The buffer description() hands out; shared by every instance.
char descriptionText[32];

// Longest chain listUsedItems reports: the source and 14 ancestors, then 0.
constexpr int kMaxUsedItems = USED_ITEMS_LENGTH - 1;

}  // namespace

int32_t HOST_CALL moduleStartup(void) {
  return 4;
}

void HOST_CALL moduleShutdown(void) {}

int32_t HOST_CALL activateHandler(int32_t version, GlobalFunc *global, void *local) {
  if (version < HANDLER_VERSION_MIN || version > HANDLER_VERSION_MAX) return ACTIVATE_BAD_VERSION;

  HandlerTable *table = static_cast<HandlerTable *>(local);
  table->create = handler::create;
  table->destroy = handler::destroy;
  table->copy = handler::copy;
  table->load = handler::load;
  table->save = handler::save;
  table->evaluate = handler::evaluate;
  table->description = handler::description;
  table->listUsedItems = handler::listUsedItems;

  // Each service is stored as it arrives, so those fetched before a missing one stay.
  hostItemInfo = static_cast<ItemInfo *>(global(GLOBAL_ITEM_INFO, 0));
  if (!hostItemInfo) return ACTIVATE_BAD_GLOBAL;
  hostSceneInfo = static_cast<SceneInfo *>(global(GLOBAL_SCENE_INFO, 0));
  if (!hostSceneInfo) return ACTIVATE_BAD_GLOBAL;
  hostMessages = static_cast<Messages *>(global(GLOBAL_MESSAGES, 0));
  if (!hostMessages) return ACTIVATE_BAD_GLOBAL;
  hostFileRequest = reinterpret_cast<FileRequestFunc *>(global(GLOBAL_FILE_REQUEST, 0));
  if (!hostFileRequest) return ACTIVATE_BAD_GLOBAL;
  return ACTIVATE_OK;
}

namespace handler {

void *HOST_CALL create(void) {
  MotionInstance *instance = static_cast<MotionInstance *>(malloc(sizeof(MotionInstance)));
  if (!instance) return nullptr;
  // Zero first so the fields left unset (names, used items, panel handles) are defined:
  // an empty itemName, and a used-items list that starts with its terminating 0.
  memset(instance, 0, sizeof *instance);
  instance->enable = 1;
  instance->eventCount = 0;
  instance->selectedEvent = -1;
  for (MotionEvent &event : instance->events) {
    event.playRate = 1.0;
    event.itemType = ITEM_TYPE_OBJECT;
    event.itemId = 0;
    event.resolved = 0;
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      event.assign[n] = ASSIGN_NONE;
      event.amplitude[n] = 1.0;
    }
  }
  return instance;
}

void HOST_CALL destroy(void *instance) {
  free(instance);
}

int32_t HOST_CALL copy(const void *from, void *to) {
  memcpy(to, from, sizeof(MotionInstance));
  return 0;
}

const char *HOST_CALL description(void) {
  snprintf(descriptionText, sizeof descriptionText, "%s", VESTROW_DESCRIPTION);
  return descriptionText;
}

const ItemId *HOST_CALL listUsedItems(void *instance) {
  MotionInstance *motion = static_cast<MotionInstance *>(instance);
  int put = 0;
  motion->usedItems[put++] = motion->lastSourceItem;
  while (motion->usedItems[put - 1] != 0 && put < kMaxUsedItems) {
    // Without the item service (a later activation failed) the chain ends at the source.
    ItemId item = motion->usedItems[put - 1];
    motion->usedItems[put] = hostItemInfo ? hostItemInfo->parent(item) : 0;
    ++put;
  }
  motion->usedItems[USED_ITEMS_LENGTH - 1] = 0;
  return motion->usedItems;
}

}  // namespace handler

}  // namespace vestrow
