/* Event-list files: the panel's "Save" and "Load" buttons write the instance's
 * event list to a ".evl" text file and read one back. The file names each
 * source by its host item identifier, one number per field:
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

#include "host/host.h"
#include "model/motion_instance.h"

HOST_BEGIN_C

/* Event callbacks of saveCtl and loadCtl; `instance` is the panel's
 * MotionInstance, `control` is not used. Both ask the host's file requester
 * (starting in and updating fileDir) and derive filePath from the chosen name.
 * Save writes the file and redraws nothing; Load reads the file, then sets
 * selectedEvent to -1, and redraws eventViewCtl in every case. A cancelled
 * request ends either silently. A chosen file that cannot be used (it does not
 * open, its path is too long to form, or Save cannot write its text) changes
 * nothing and shows one error box, "can't open event list file.", with the
 * path tried, or the requester's answer when it gave none. */
void HOST_CALL saveEventList(PanelControl *control, void *instance);
void HOST_CALL loadEventList(PanelControl *control, void *instance);

/* The file's text, written to and read from an open file. Reading takes any
 * run of white space as one separator and stops at the first text that is not
 * a number: the fields read so far are set, all others keep their values. A
 * count above MAX_EVENTS reads the first MAX_EVENTS events, a negative one
 * none. itemName, resolved and the records past the count are never touched. */
void writeEventList(FILE *file, const MotionInstance *instance);
void readEventList(FILE *file, MotionInstance *instance);

HOST_END_C

#endif
