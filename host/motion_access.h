/* The record handed to a motion handler's evaluate: one target item at one time.
 * The host owns it; it lives for that one evaluate call. Once evaluate returns
 * it is dead: the record, and its getParam and setParam, may not be kept or
 * called (the stand-in host answers such a call harmlessly and reports a
 * violation). Its functions are called on the thread that called evaluate. */
#ifndef VESTROW_HOST_MOTION_ACCESS_H
#define VESTROW_HOST_MOTION_ACCESS_H

#include <stddef.h>

#include "host/abi.h"

HOST_BEGIN_C

typedef struct MotionAccess {
  ItemId item;   /* the target; not read by the module */
  int32_t frame; /* the frame being evaluated; not read by the module */
  double time;   /* seconds */
  /* The target's own value of PARAM_POSITION or PARAM_ROTATION at `time`. */
  void(HOST_CALL *getParam)(int32_t code, double time, double out[3]);
  /* Replaces the target's PARAM_POSITION or PARAM_ROTATION for this evaluation. */
  void(HOST_CALL *setParam)(int32_t code, const double value[3]);
} MotionAccess;

HOST_ASSERT_OFFSET(MotionAccess, item, 0);
HOST_ASSERT_OFFSET(MotionAccess, frame, 4);
HOST_ASSERT_OFFSET(MotionAccess, time, 8);
HOST_ASSERT_OFFSET(MotionAccess, getParam, 16);
HOST_ASSERT_OFFSET(MotionAccess, setParam, 20);

HOST_END_C

#endif
