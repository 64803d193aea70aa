/* Event-list files: the panel's "Save" and "Load" buttons (panel/
 * event_list_buttons.h) write the instance's event list to a ".evl" text file
 * and read one back. The file names each source by its host item identifier,
 * one number per field:
 *   "%d %d\n"           enable, eventCount
 *   per event in use, in list order:
 *   "%d %d\n"           itemType, itemId (signed)
 *   "%d %d %d %lf\n"    putFrame, startFrame, endFrame, playRate
 *   "%d %lf\n" x 6      assign and amplitude of X, Y, Z, H, P, B
 * The file is opened and closed within one command, in text mode (lines end
 * with CR LF on Windows). */
#ifndef VESTROW_PERSIST_EVENT_LIST_FILE_H
#define VESTROW_PERSIST_EVENT_LIST_FILE_H

#include <stdio.h>

#include "model/motion_instance.h"

/* The file's text, written to and read from an open file. Reading takes any
 * run of white space as one separator and stops at the first text that is not
 * a number: the fields read so far are set, all others keep their values. A
 * count above MAX_EVENTS reads the first MAX_EVENTS events, a negative one
 * none. itemName, resolved and the records past the count are never touched. */
void writeEventList(FILE *file, const MotionInstance *instance);
void readEventList(FILE *file, MotionInstance *instance);

#endif
