/* The records handed to a handler's load and save: the instance's block of lines. */
#ifndef VESTROW_HOST_LOAD_SAVE_STATE_H
#define VESTROW_HOST_LOAD_SAVE_STATE_H

#include <stddef.h>

#include "host/abi.h"

HOST_BEGIN_C

/* Longest line of a block, terminator included. */
#define STATE_LINE_LENGTH 128

/* Both records are the host's and live for the load or save call they are
 * handed to; `buffer` and `line` are the module's, for the one call. */
typedef struct LoadState {
  int32_t ioMode; /* not read by the module */
  void *hostData; /* passed back to `read` */
  /* Copies the block's next line, zero-terminated, into `buffer` (`length`
   * bytes); returns its length, or -1 past the last line (the buffer then
   * holds an empty text). */
  int32_t(HOST_CALL *read)(void *hostData, char *buffer, int32_t length);
} LoadState;

typedef struct SaveState {
  int32_t ioMode; /* not read by the module */
  void *hostData; /* passed back to `write` */
  /* Appends the zero-terminated `line` to the block; `length` is the size of
   * the buffer it came from, not the length of the text. */
  int32_t(HOST_CALL *write)(void *hostData, const char *line, int32_t length);
} SaveState;

HOST_ASSERT_OFFSET(LoadState, hostData, 4);
HOST_ASSERT_OFFSET(LoadState, read, 8);
HOST_ASSERT_OFFSET(SaveState, hostData, 4);
HOST_ASSERT_OFFSET(SaveState, write, 8);

HOST_END_C

#endif
