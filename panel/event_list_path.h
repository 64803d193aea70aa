/* The path of an event-list file, from the full name the file requester chose. */
#ifndef VESTROW_PANEL_EVENT_LIST_PATH_H
#define VESTROW_PANEL_EVENT_LIST_PATH_H

#include <stddef.h>

/* Writes into `path` (`size` bytes) the zero-terminated `fullName` with the
 * extension of its last component replaced by ".evl": its base is the name up
 * to, not including, the first "." after the last "\" or "/", or the whole name
 * when that component holds no ".". So "C:\scenes\walk.final.txt" and
 * "C:\scenes\walk" both give "C:\scenes\walk.evl", and "D:\proj\take.2\walk"
 * gives "D:\proj\take.2\walk.evl". Returns 1, or 0 with `path` untouched when
 * the result does not fit. */
int eventListPath(const char *fullName, char *path, size_t size);

#endif
