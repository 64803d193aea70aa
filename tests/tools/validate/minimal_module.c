/* The smallest motion module of this interface, standing alone on host/: one
 * handler that adds a source item's world X, times a gain, to its target's X,
 * and a settings panel with the gain and a button that doubles it. Its block
 * is two lines: the gain, and the source's name.
 *
 * Built once as it is, and once with each fault the validator must catch,
 * chosen by MINIMAL_FAULT:
 *   1 crash in evaluate       a frame table indexed by the time, read past its end at huge times
 *   2 drifting block          load takes the gain one up from what save wrote
 *   3 withheld service used   activation stores each service as it comes and answers 0
 *                             without "LW Item Info"; evaluate then calls through null
 *   4 leaked instance         destroy forgets to free
 *   5 control after destroy   the gain field's handle outlives its panel; save reads it
 *   6 hang                    evaluate walks frame by frame up to the time, forever at huge times
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/host.h"

#ifndef MINIMAL_FAULT
#define MINIMAL_FAULT 0
#endif

#ifdef _WIN32
#define MINIMAL_EXPORT __declspec(dllexport)
#else
#define MINIMAL_EXPORT __attribute__((visibility("default")))
#endif

typedef struct Instance {
  double gain;
  char sourceName[STATE_LINE_LENGTH];
  ItemId source;
  ItemId used[2];
  PanelControl *gainField; /* while its panel is open */
  void(HOST_CALL *keptGetParam)(int32_t code, double time, double out[3]);
} Instance;

static ItemInfo *itemInfo;
static const SceneInfo *sceneInfo;

static void *HOST_CALL create(void) {
  Instance *instance = calloc(1, sizeof *instance);
  if (instance) instance->gain = 1.0;
  return instance;
}

static void HOST_CALL destroy(void *instance) {
#if MINIMAL_FAULT == 4
  (void)instance;
#else
  free(instance);
#endif
}

static int32_t HOST_CALL copy(const void *from, void *to) {
  memcpy(to, from, sizeof(Instance));
  return 0;
}

static int32_t HOST_CALL load(void *data, const LoadState *state) {
  Instance *instance = data;
  char line[STATE_LINE_LENGTH];
  double gain = 1.0;
  if (state->read(state->hostData, line, sizeof line) >= 0 && sscanf(line, "%lf", &gain) == 1 &&
      isfinite(gain)) {
#if MINIMAL_FAULT == 2
    gain += 1.0;
#endif
    instance->gain = gain;
  }
  instance->sourceName[0] = '\0';
  if (state->read(state->hostData, line, sizeof line) >= 0) {
    memcpy(instance->sourceName, line, sizeof line);
    instance->sourceName[sizeof line - 1] = '\0';
  }
  instance->source = 0;
  return 0;
}

static int32_t HOST_CALL save(void *data, const SaveState *state) {
  Instance *instance = data;
  char line[STATE_LINE_LENGTH];
  if (instance->gainField) {
    PanelValue value = {VAL_FLOAT, 0, 0.0};
    instance->gainField->getControlTag(instance->gainField, TAG_VALUE, &value);
    instance->gain = value.floatValue;
  }
  snprintf(line, sizeof line, "%.17g", instance->gain);
  state->write(state->hostData, line, sizeof line);
  state->write(state->hostData, instance->sourceName, sizeof instance->sourceName);
  return 0;
}

/* The object named as the source, looked up once. */
static ItemId sourceOf(Instance *instance) {
  if (instance->source == 0 && instance->sourceName[0] != '\0' && itemInfo) {
    for (ItemId item = itemInfo->first(HOST_OBJECT, 0); item; item = itemInfo->next(item)) {
      const char *name = itemInfo->name(item);
      if (name && strcmp(name, instance->sourceName) == 0) instance->source = item;
    }
  }
  return instance->source;
}

static void HOST_CALL evaluate(void *data, const MotionAccess *access) {
  Instance *instance = data;
  double position[3], source[3] = {0, 0, 0};
#if MINIMAL_FAULT == 1
  static const double frameWeights[64] = {1.0};
  const double *volatile weights = fabs(access->time) < 1e6 ? frameWeights : NULL;
  if (weights[0] != 1.0) return;
#endif
#if MINIMAL_FAULT == 6
  volatile double walked = 0;
  for (double t = 0; t < fabs(access->time); t += 1.0 / 30) walked = t;
  (void)walked;
#endif
#if MINIMAL_FAULT == 3
  ItemId item = itemInfo->first(HOST_OBJECT, 0);
  (void)item;
#endif
  access->getParam(PARAM_POSITION, access->time, position);
  ItemId from = sourceOf(instance);
  if (from && itemInfo) itemInfo->param(from, PARAM_WORLD_POSITION, access->time, source);
  position[0] += instance->gain * source[0];
  access->setParam(PARAM_POSITION, position);
  instance->used[0] = from;
  instance->used[1] = 0;
#if MINIMAL_FAULT == 9
  instance->keptGetParam = access->getParam;
#endif
}

static const char *HOST_CALL description(void) {
  return "Minimal motion module";
}

static const ItemId *HOST_CALL listUsedItems(void *data) {
  Instance *instance = data;
  if (instance->keptGetParam) {
    double position[3];
    instance->keptGetParam(PARAM_POSITION, 0.0, position);
  }
  return instance->used;
}

static int32_t HOST_CALL activateHandler(int32_t version, GlobalFunc *global, void *local) {
#if MINIMAL_FAULT == 8
  (void)version;
#else
  if (version < HANDLER_VERSION_MIN || version > HANDLER_VERSION_MAX) return ACTIVATE_BAD_VERSION;
#endif
  HandlerTable *table = local;
  table->create = create;
  table->destroy = destroy;
  table->copy = copy;
  table->load = load;
  table->save = save;
  table->evaluate = evaluate;
  table->description = description;
  table->listUsedItems = listUsedItems;
#if MINIMAL_FAULT == 3
  itemInfo = global(GLOBAL_ITEM_INFO, 0);
  sceneInfo = global(GLOBAL_SCENE_INFO, 0);
  return ACTIVATE_OK;
#else
  /* Kept only when both are there: a live instance goes on with the ones it had. */
  ItemInfo *items = global(GLOBAL_ITEM_INFO, 0);
  const SceneInfo *scene = global(GLOBAL_SCENE_INFO, 0);
  if (!items || !scene) return ACTIVATE_BAD_GLOBAL;
  itemInfo = items;
  sceneInfo = scene;
  return ACTIVATE_OK;
#endif
}

static void HOST_CALL doubleGain(PanelControl *control, void *data) {
  Instance *instance = data;
  (void)control;
  PanelValue value = {VAL_FLOAT, 0, 0.0};
  instance->gainField->getControlTag(instance->gainField, TAG_VALUE, &value);
  value.floatValue *= 2;
  instance->gainField->setControlTag(instance->gainField, TAG_VALUE, &value);
  instance->gainField->drawControl(instance->gainField, MODE_REFRESH);
}

static int32_t HOST_CALL activateInterface(int32_t version, GlobalFunc *global, void *local) {
  if (version != INTERFACE_VERSION) return ACTIVATE_BAD_VERSION;
  Instance *instance = local;
  PanelServices *panels = global(GLOBAL_PANEL_SERVICES, 0);
  if (!panels) return ACTIVATE_BAD_GLOBAL;
  Panel *panel = panels->createPanel("Minimal", panels);
  if (!panel) return ACTIVATE_OK;
  panels->globalFunc = global;
  ControlDesc field = {DESC_FLOAT, {0, 0, 0, 0, 0}};
  ControlDesc button = {DESC_SIZE, {0, 0, 0, 0, 0}};
  instance->gainField = panels->createControl(panel, KIND_FLOAT, &field, "Gain");
  PanelControl *twice = panels->createControl(panel, KIND_BUTTON, &button, "Double");
  if (instance->gainField && twice) {
    PanelValue value = {VAL_FLOAT, 0, instance->gain};
    instance->gainField->setControlTag(instance->gainField, TAG_VALUE, &value);
    PanelValue callback = {VAL_INT, (intptr_t)doubleGain, 0.0};
    PanelValue user = {VAL_INT, (intptr_t)instance, 0.0};
    twice->setControlTag(twice, TAG_EVENT_FN, &callback);
    twice->setControlTag(twice, TAG_USER_DATA, &user);
    if (panels->openPanel(panel, PANEL_OPEN_FLAGS)) {
      instance->gainField->getControlTag(instance->gainField, TAG_VALUE, &value);
      if (isfinite(value.floatValue)) instance->gain = value.floatValue;
    }
  }
  panels->destroyPanel(panel);
#if MINIMAL_FAULT != 5
  instance->gainField = NULL;
#endif
  return ACTIVATE_OK;
}

static int32_t HOST_CALL startup(void) {
  return 1;
}

static void HOST_CALL shutdown(void) {}

static const ServerEntry servers[] = {
    {CLASS_ITEM_MOTION_HANDLER, "Minimal", activateHandler},
    {CLASS_ITEM_MOTION_INTERFACE, "Minimal", activateInterface},
    {NULL, NULL, NULL},
};

#if MINIMAL_FAULT == 7
MINIMAL_EXPORT int minimalVersion(void) {
  return 1;
}
#endif

HOST_EXTERN_C MINIMAL_EXPORT const ModuleDescriptor _mod_descrip = {
    MODULE_SYNC_WORD, MODULE_SYSTEM_VERSION, MODULE_MACHINE_TYPE, startup, shutdown, servers};
