/* "LW Item Info": the scene's items, their names, parents and motion. */
#ifndef VESTROW_HOST_ITEM_INFO_H
#define VESTROW_HOST_ITEM_INFO_H

#include <stddef.h>

#include "host/abi.h"

HOST_BEGIN_C

/* Item kinds. */
#define HOST_OBJECT 0
#define HOST_LIGHT 1
#define HOST_CAMERA 2
#define HOST_BONE 3

/* Parameter codes of `param` and of MotionAccess; each yields three doubles. */
#define PARAM_POSITION 1       /* position relative to the parent */
#define PARAM_RIGHT 2          /* right axis, a world direction, scaled */
#define PARAM_UP 3             /* up axis, a world direction, scaled */
#define PARAM_FORWARD 4        /* forward axis, a world direction, scaled */
#define PARAM_ROTATION 5       /* heading, pitch, bank relative to the parent, radians */
#define PARAM_WORLD_POSITION 8 /* position in world coordinates */

typedef struct ItemInfo {
  /* 1: first item of `kind`, 0 if none; for HOST_BONE the bones of object `parent`. */
  ItemId(HOST_CALL *first)(int32_t kind, ItemId parent);
  /* 2: the next item of the same kind (the same object for bones), 0 after the last. */
  ItemId(HOST_CALL *next)(ItemId item);
  ReservedSlot reserved3;
  ReservedSlot reserved4;
  /* 5: the item's parent, 0 if none. */
  ItemId(HOST_CALL *parent)(ItemId item);
  ReservedSlot reserved6;
  ReservedSlot reserved7;
  ReservedSlot reserved8;
  /* 9: the item's name, owned by the host and valid until the scene changes; null for no item. */
  const char *(HOST_CALL *name)(ItemId item);
  /* 10: the item's parameter `code` at `time` seconds, into out[0..2] (the
   * caller's). Asked from inside an evaluate about an item that is driven
   * too, it runs that item's handlers first, on the same thread. */
  void(HOST_CALL *param)(ItemId item, int32_t code, double time, double out[3]);
} ItemInfo;

HOST_ASSERT_OFFSET(ItemInfo, first, 0);
HOST_ASSERT_OFFSET(ItemInfo, next, 4);
HOST_ASSERT_OFFSET(ItemInfo, parent, 16);
HOST_ASSERT_OFFSET(ItemInfo, name, 32);
HOST_ASSERT_OFFSET(ItemInfo, param, 36);

HOST_END_C

#endif
