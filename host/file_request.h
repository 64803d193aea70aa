/* "File Request": the host's file requester, served as the function itself. */
#ifndef VESTROW_HOST_FILE_REQUEST_H
#define VESTROW_HOST_FILE_REQUEST_H

#include "host/abi.h"

HOST_BEGIN_C

/* Size of every text the requester reads or writes, terminator included. */
#define FILE_REQUEST_LENGTH 256

/* Asks the user for a file. `nameText` is the file name pattern (">" save,
 * "<" load) and `dirText` the starting directory; the requester may rewrite
 * both. Returns above 0 when a file was chosen, its full path then in
 * `fullPath` (`length` bytes); 0 or below when cancelled. Every buffer is
 * the caller's, of FILE_REQUEST_LENGTH bytes; the call is modal and returns on
 * the thread that made it. */
typedef int32_t(HOST_CALL FileRequestFunc)(const char *title, char *nameText, char *dirText,
                                           char *fullPath, int32_t length);

HOST_END_C

#endif
