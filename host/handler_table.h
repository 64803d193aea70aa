/* The table an "ItemMotionHandler" activation fills: the handler's operations.
 * Lifecycle: create pairs with destroy; load, save, copy, evaluate, description
 * and listUsedItems act on a live instance only. An instance's memory is the
 * module's (create allocates it, destroy frees it); the host holds the pointer
 * and hands it back, and copies an instance only through copy. Each call comes
 * on the host's thread (host/abi.h); evaluate may come again, for another
 * instance, from inside a param call the module makes during its evaluate,
 * when the item asked for is driven too. */
#ifndef VESTROW_HOST_HANDLER_TABLE_H
#define VESTROW_HOST_HANDLER_TABLE_H

#include <stddef.h>

#include "host/abi.h"
#include "host/load_save_state.h"
#include "host/motion_access.h"

HOST_BEGIN_C

#define CLASS_ITEM_MOTION_HANDLER "ItemMotionHandler"
#define CLASS_ITEM_MOTION_INTERFACE "ItemMotionInterface"
/* Interface versions served by each class. */
#define HANDLER_VERSION_MIN 2
#define HANDLER_VERSION_MAX 3
#define INTERFACE_VERSION 1

typedef struct HandlerTable {
  /* 1: a new instance, owned by the host until destroy; null when memory ran out. */
  void *(HOST_CALL *create)(void);
  /* 2: frees an instance. */
  void(HOST_CALL *destroy)(void *instance);
  /* 3: copies instance `from` whole over instance `to`; returns 0. */
  int32_t(HOST_CALL *copy)(const void *from, void *to);
  /* 4: reads the instance from its block of scene lines; returns 0. `state`
   * is the host's, valid for the call. */
  int32_t(HOST_CALL *load)(void *instance, const LoadState *state);
  /* 5: writes the instance as its block of scene lines; returns 0. `state`
   * is the host's, valid for the call. */
  int32_t(HOST_CALL *save)(void *instance, const SaveState *state);
  /* 6: modifies the target's motion at the time `access` carries. `access` is
   * the host's and dead once evaluate returns: neither it nor its functions
   * may be kept or called after. */
  void(HOST_CALL *evaluate)(void *instance, const MotionAccess *access);
  /* 7: a text naming the handler, owned by the module, valid until the next call. */
  const char *(HOST_CALL *description)(void);
  /* 8: items the instance reads, 0-terminated; owned by the instance, valid
   * until the next call for it or its destroy. */
  const ItemId *(HOST_CALL *listUsedItems)(void *instance);
} HandlerTable;

HOST_ASSERT_OFFSET(HandlerTable, create, 0);
HOST_ASSERT_OFFSET(HandlerTable, destroy, 4);
HOST_ASSERT_OFFSET(HandlerTable, copy, 8);
HOST_ASSERT_OFFSET(HandlerTable, load, 12);
HOST_ASSERT_OFFSET(HandlerTable, save, 16);
HOST_ASSERT_OFFSET(HandlerTable, evaluate, 20);
HOST_ASSERT_OFFSET(HandlerTable, description, 24);
HOST_ASSERT_OFFSET(HandlerTable, listUsedItems, 28);
HOST_ASSERT_SIZE(HandlerTable, 32);

HOST_END_C

#endif
