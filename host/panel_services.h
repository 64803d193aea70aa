/* "LWPanelServices": the host's panel toolkit.
 * Lifecycle: a Panel lives from createPanel to destroyPanel; its controls and
 * every handle they give out die with it. Callbacks run inside openPanel. */
#ifndef VESTROW_HOST_PANEL_SERVICES_H
#define VESTROW_HOST_PANEL_SERVICES_H

#include <stddef.h>

#include "host/abi.h"
#include "host/global.h"

HOST_BEGIN_C

/* PanelValue types. */
#define VAL_INT 2   /* intValue holds an integer or a pointer */
#define VAL_FLOAT 3 /* floatValue holds a double */

/* A value passed to and from control tags. */
typedef struct PanelValue {
  int32_t type;
  intptr_t intValue;
  double floatValue;
} PanelValue;

/* ControlDesc kind codes; the words that follow depend on the kind:
 *   DESC_TEXT    text lines (null-terminated list of texts)
 *   DESC_CHOICE  item texts (null-terminated list); 0 for a choice, width for a popup
 *   DESC_ITEM    GlobalFunc; item kind listed; 0; 0; width
 *   DESC_RANGE   width; minimum; maximum
 *   DESC_SIZE    width; height (0 for buttons)
 *   DESC_BOOL, DESC_FLOAT  none */
#define DESC_FLOAT 3
#define DESC_BOOL 8
#define DESC_CHOICE 9
#define DESC_TEXT 12
#define DESC_RANGE 15
#define DESC_ITEM 16
#define DESC_SIZE 19

#define CONTROL_DESC_WORDS 5
typedef struct ControlDesc {
  int32_t kind;
  intptr_t word[CONTROL_DESC_WORDS];
} ControlDesc;

/* Control kind names. */
#define KIND_TEXT "TextControl"
#define KIND_CHOICE "ChoiceControl"
#define KIND_POPUP "PopupControl"
#define KIND_ITEM_LIST "LWListControl"
#define KIND_MINI_SLIDER "MiniSliderControl"
#define KIND_BUTTON "ButtonControl"
#define KIND_BOOL_BUTTON "BoolButtonControl"
#define KIND_AREA "AreaControl"
#define KIND_BOOL "BoolControl"
#define KIND_FLOAT "FloatControl"

/* Control tags. */
#define TAG_X 0
#define TAG_Y 1
#define TAG_W 2
#define TAG_H 3
#define TAG_VALUE 4
#define TAG_AREA_X 5 /* the drawing area, in panel coordinates */
#define TAG_AREA_Y 6
#define TAG_AREA_W 7
#define TAG_AREA_H 8
#define TAG_MOUSE_X 10  /* the last click, from the area's left */
#define TAG_MOUSE_Y 11  /* the last click, from the area's top */
#define TAG_DRAW_FN 13  /* PanelCallback that draws the area */
#define TAG_EVENT_FN 14 /* PanelCallback run when the user operates the control */
#define TAG_USER_DATA 16
#define TAG_PANEL 17 /* the Panel that holds the control */

/* Panel tags; values pass through a pointer to int32. */
#define PANEL_W 2
#define PANEL_H 3

/* Draw modes. */
#define MODE_ERASE 0   /* hides the control; inert until drawn with MODE_RENDER */
#define MODE_RENDER 1  /* draws the control and makes it live */
#define MODE_REFRESH 3 /* draws it again */

/* Palette codes. */
#define PAL_ROW_BG 4098   /* row background */
#define PAL_TEXT 4099     /* text and lines */
#define PAL_SEL_TEXT 4100 /* text of the selected row */
#define PAL_SEL_BG 4107   /* background of the selected row */

/* The panel's openPanel flags the module passes. */
#define PANEL_OPEN_FLAGS 7

/* A panel and its controls are the toolkit's, from createPanel and
 * createControl until destroyPanel: no handle may be used after it. Texts
 * handed to the toolkit (titles, labels, descriptors' lists) are the caller's
 * and copied during the call. The toolkit calls the module's callbacks on
 * the host's thread, inside a call of the module's: a draw callback inside its
 * drawControl or while the panel is open, an event callback only while the
 * panel is open, inside openPanel. */
typedef struct Panel Panel; /* owned by the toolkit */
typedef struct PanelControl PanelControl;

/* A draw or event callback, given the control and its TAG_USER_DATA. */
typedef void(HOST_CALL PanelCallback)(PanelControl *control, void *userData);

struct PanelControl {
  /* 1: draws the control with one of the MODE_ codes. */
  void(HOST_CALL *drawControl)(PanelControl *control, int32_t mode);
  /* 2: reads a tag into `value`. */
  void(HOST_CALL *getControlTag)(PanelControl *control, int32_t tag, PanelValue *value);
  /* 3: sets a tag from `value`; setting TAG_VALUE does not redraw. */
  void(HOST_CALL *setControlTag)(PanelControl *control, int32_t tag, const PanelValue *value);
  void *toolkitData; /* the toolkit's own, not read by the module */
};

/* Drawing in panel coordinates. */
typedef struct PanelDrawOps {
  /* 1 */
  void(HOST_CALL *plotPixel)(Panel *panel, int32_t colour, int32_t x, int32_t y);
  ReservedSlot reserved2;
  ReservedSlot reserved3;
  /* 4 */
  void(HOST_CALL *fillBox)(Panel *panel, int32_t colour, int32_t x, int32_t y, int32_t width,
                           int32_t height);
  ReservedSlot reserved5;
  ReservedSlot reserved6;
  ReservedSlot reserved7;
  /* 8: (x, y) is the text's top left. */
  void(HOST_CALL *writeText)(Panel *panel, const char *text, int32_t colour, int32_t x, int32_t y);
} PanelDrawOps;

typedef struct PanelServices PanelServices;
struct PanelServices {
  /* 1: a new panel, owned by the toolkit until destroyPanel; null on failure. */
  Panel *(HOST_CALL *createPanel)(const char *title, PanelServices *services);
  /* 2 */
  void(HOST_CALL *destroyPanel)(Panel *panel);
  /* 3: modal; returns when the user closes it, nonzero for OK, 0 for Cancel. */
  int32_t(HOST_CALL *openPanel)(Panel *panel, int32_t flags);
  ReservedSlot reserved4;
  ReservedSlot reserved5;
  ReservedSlot reserved6;
  /* 7: reads PANEL_W or PANEL_H; the size covers every control. */
  void(HOST_CALL *getPanelTag)(Panel *panel, int32_t tag, int32_t *value);
  /* 8 */
  void(HOST_CALL *setPanelTag)(Panel *panel, int32_t tag, const int32_t *value);
  /* 9: a new control placed where the toolkit chooses, owned by the panel; null on failure. */
  PanelControl *(HOST_CALL *createControl)(Panel *panel, const char *kind, const ControlDesc *desc,
                                           const char *label);
  ReservedSlot reserved10;
  /* 11: drawing operations, owned by the toolkit. */
  const PanelDrawOps *drawOps;
  void *reserved12;
  /* 13: set by the module to the host's GlobalFunc before creating controls. */
  GlobalFunc *globalFunc;
};

HOST_ASSERT_OFFSET(PanelValue, type, 0);
HOST_ASSERT_OFFSET(PanelValue, intValue, 4);
HOST_ASSERT_OFFSET(PanelValue, floatValue, 8);
HOST_ASSERT_SIZE(PanelValue, 16);
HOST_ASSERT_OFFSET(ControlDesc, kind, 0);
HOST_ASSERT_OFFSET(ControlDesc, word, 4);
HOST_ASSERT_SIZE(ControlDesc, 24);
HOST_ASSERT_OFFSET(PanelControl, drawControl, 0);
HOST_ASSERT_OFFSET(PanelControl, getControlTag, 4);
HOST_ASSERT_OFFSET(PanelControl, setControlTag, 8);
HOST_ASSERT_OFFSET(PanelDrawOps, plotPixel, 0);
HOST_ASSERT_OFFSET(PanelDrawOps, fillBox, 12);
HOST_ASSERT_OFFSET(PanelDrawOps, writeText, 28);
HOST_ASSERT_OFFSET(PanelServices, createPanel, 0);
HOST_ASSERT_OFFSET(PanelServices, destroyPanel, 4);
HOST_ASSERT_OFFSET(PanelServices, openPanel, 8);
HOST_ASSERT_OFFSET(PanelServices, getPanelTag, 24);
HOST_ASSERT_OFFSET(PanelServices, setPanelTag, 28);
HOST_ASSERT_OFFSET(PanelServices, createControl, 32);
HOST_ASSERT_OFFSET(PanelServices, drawOps, 40);
HOST_ASSERT_OFFSET(PanelServices, globalFunc, 48);

HOST_END_C

#endif
