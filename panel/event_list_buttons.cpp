#include "panel/event_list_buttons.h"

#include <stdio.h>

#include "model/motion_instance.h"
#include "panel/event_list_path.h"
#include "persist/event_list_file.h"
#include "services/module_services.h"

namespace {

// What the file requester answered.
struct FileChoice {
  bool chosen = false;  // false: cancelled, or there is no requester
  bool formed = false;  // filePath was derived from the answer
  char answer[FILE_REQUEST_LENGTH] = "";
};

// Asks the requester for a file and derives filePath from the answer; a path
// that does not fit filePath leaves it as it was.
FileChoice chooseFile(MotionInstance &motion, const char *title, const char *pattern) {
  FileChoice choice;
  if (!hostFileRequest) return choice;  // the handler was never activated, or lacked it
  char nameText[FILE_REQUEST_LENGTH];
  snprintf(nameText, sizeof nameText, "%s", pattern);
  if (hostFileRequest(title, nameText, motion.fileDir, choice.answer, FILE_REQUEST_LENGTH) <= 0) {
    return choice;
  }
  choice.chosen = true;
  // A requester may fill the buffers to the end without a terminator.
  choice.answer[FILE_REQUEST_LENGTH - 1] = '\0';
  motion.fileDir[FILE_TEXT_LENGTH - 1] = '\0';
  choice.formed = eventListPath(choice.answer, motion.filePath, sizeof motion.filePath) != 0;
  return choice;
}

// The chosen file, opened in `mode`; null when no path could be formed from
// the answer or the file does not open.
FILE *openChosen(const MotionInstance &motion, const FileChoice &choice, const char *mode) {
  return choice.formed ? fopen(motion.filePath, mode) : nullptr;
}

// Tells the user that the file they chose could not be used, naming the path
// tried, or their answer when it gave no path.
void reportUnusable(const MotionInstance &motion, const FileChoice &choice) {
  if (!hostMessages) return;
  hostMessages->error("can't open event list file.",
                      choice.formed ? motion.filePath : choice.answer);
}

// False when the open file cannot be read at all (a folder, on some systems).
bool readable(FILE *file) {
  int c = getc(file);
  if (c == EOF) return !ferror(file);
  ungetc(c, file);
  return true;
}

void redrawEventView(const MotionInstance &motion) {
  PanelControl *view = motion.eventViewCtl;
  if (view && view->drawControl) view->drawControl(view, MODE_REFRESH);
}

}  // namespace

void HOST_CALL saveEventList(PanelControl *, void *instance) {
  MotionInstance &motion = *static_cast<MotionInstance *>(instance);
  FileChoice choice = chooseFile(motion, "Save EventList As...", ">*.evl");
  if (!choice.chosen) return;
  FILE *file = openChosen(motion, choice, "w");
  if (!file) {
    reportUnusable(motion, choice);
    return;
  }
  writeEventList(file, &motion);
  // A full device takes the file but not its text: that is no save either.
  bool written = !ferror(file);
  if (fclose(file) != 0 || !written) reportUnusable(motion, choice);
}

void HOST_CALL loadEventList(PanelControl *, void *instance) {
  MotionInstance &motion = *static_cast<MotionInstance *>(instance);
  FileChoice choice = chooseFile(motion, "Load EventList As...", "<*.evl");
  if (choice.chosen) {
    FILE *file = openChosen(motion, choice, "r");
    if (file && readable(file)) {
      readEventList(file, &motion);
      motion.selectedEvent = -1;
    } else {
      reportUnusable(motion, choice);
    }
    if (file) fclose(file);
  }
  redrawEventView(motion);
}
