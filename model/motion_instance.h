/* What the motion handler keeps for one target item: one flat record that owns
 * no other memory, so copy and the panel's Cancel duplicate it whole. */
#ifndef VESTROW_MODEL_MOTION_INSTANCE_H
#define VESTROW_MODEL_MOTION_INSTANCE_H

#include "host/host.h"

#define MAX_EVENTS 10
#define ITEM_NAME_LENGTH 128 /* a source name, terminator included */
#define FILE_TEXT_LENGTH 256 /* the file requester's texts, terminator included */
#define USED_ITEMS_LENGTH 16 /* at most 15 items, then 0 */
#define CHANNEL_COUNT 6      /* target channels X, Y, Z, H, P, B */

/* Source item kinds as an event stores them (not the host's kind codes). */
#define ITEM_TYPE_OBJECT 0
#define ITEM_TYPE_BONE 1
#define ITEM_TYPE_CAMERA 2
#define ITEM_TYPE_LIGHT 3

/* A ChannelAssign word: the low three bits name the source channel, the bit of
 * value 8 reads it in world terms instead of relative to the source's parent. */
typedef int32_t ChannelAssign;
#define ASSIGN_CHANNEL_MASK 7
#define ASSIGN_NONE 0
#define ASSIGN_X 1
#define ASSIGN_Y 2
#define ASSIGN_Z 3
#define ASSIGN_H 4
#define ASSIGN_P 5
#define ASSIGN_B 6
#define ASSIGN_WORLD 8

typedef struct MotionEvent {
  int32_t putFrame;                /* target frame at which the event begins */
  int32_t startFrame;              /* first source frame played */
  int32_t endFrame;                /* last source frame played */
  double playRate;                 /* source frames per target frame */
  int32_t itemType;                /* ITEM_TYPE_ of the source */
  char itemName[ITEM_NAME_LENGTH]; /* source name read from the scene, looked up by evaluation */
  ItemId itemId;                   /* the source; 0 for none */
  int32_t resolved;                /* nonzero once itemId is settled */
  ChannelAssign assign[CHANNEL_COUNT]; /* per target channel X, Y, Z, H, P, B */
  double amplitude[CHANNEL_COUNT];
} MotionEvent;

typedef struct MotionInstance {
  /* Panel handles, written each time the settings panel opens; stale once it closed. */
  GlobalFunc *globalFunc;
  PanelServices *panelServices;
  PanelControl *enableCtl;
  PanelControl *itemTypeLabel;
  PanelControl *itemTypeCtl;
  PanelControl *itemListLabel;
  PanelControl *objectListCtl;
  PanelControl *boneListCtl;
  PanelControl *cameraListCtl;
  PanelControl *lightListCtl;
  PanelControl *putFrameLabel;
  PanelControl *putFrameCtl;
  PanelControl *startFrameLabel;
  PanelControl *startFrameCtl;
  PanelControl *endFrameLabel;
  PanelControl *endFrameCtl;
  PanelControl *playRateLabel;
  PanelControl *playRateCtl;
  PanelControl *posWorldCtl;
  PanelControl *posAmplitudeLabel;
  PanelControl *xAssignCtl;
  PanelControl *xAmplitudeCtl;
  PanelControl *yAssignCtl;
  PanelControl *yAmplitudeCtl;
  PanelControl *zAssignCtl;
  PanelControl *zAmplitudeCtl;
  PanelControl *rotWorldCtl;
  PanelControl *rotAmplitudeLabel;
  PanelControl *hAssignCtl;
  PanelControl *hAmplitudeCtl;
  PanelControl *pAssignCtl;
  PanelControl *pAmplitudeCtl;
  PanelControl *bAssignCtl;
  PanelControl *bAmplitudeCtl;
  PanelControl *eventListLabel;
  PanelControl *eventViewCtl;
  PanelControl *addEventCtl;
  PanelControl *delEventCtl;
  PanelControl *editEventCtl;
  PanelControl *saveCtl;
  PanelControl *loadCtl;

  char fileDir[FILE_TEXT_LENGTH];      /* event-list requester's directory, kept between requests */
  char filePath[FILE_TEXT_LENGTH];     /* path of the latest event-list file */
  int32_t enable;                      /* evaluation acts only when this equals 1 */
  int32_t eventCount;                  /* events in use, 0 to MAX_EVENTS */
  MotionEvent events[MAX_EVENTS];      /* the event list, ascending putFrame */
  int32_t selectedEvent;               /* selected row of the event list view, -1 for none */
  ItemId usedItems[USED_ITEMS_LENGTH]; /* what listUsedItems returns */
  ItemId lastSourceItem;               /* source of the event the latest applying evaluation used */
} MotionInstance;

#endif
