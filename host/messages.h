/* "Info Messages": modal message boxes. */
#ifndef VESTROW_HOST_MESSAGES_H
#define VESTROW_HOST_MESSAGES_H

#include <stddef.h>

#include "host/abi.h"

HOST_BEGIN_C

/* The texts are the caller's, read during the call. */
typedef struct Messages {
  /* 1: an information box with two lines of text; returns when dismissed. */
  void(HOST_CALL *info)(const char *first, const char *second);
  /* 2: an error box with two lines of text; returns when dismissed. */
  void(HOST_CALL *error)(const char *first, const char *second);
} Messages;

HOST_ASSERT_OFFSET(Messages, info, 0);
HOST_ASSERT_OFFSET(Messages, error, 4);

HOST_END_C

#endif
