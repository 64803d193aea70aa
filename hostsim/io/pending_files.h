// Temporary files that an interrupted command must not leave behind. While a
// file is pending, SIGINT, SIGTERM, SIGHUP or SIGPIPE (on Windows SIGINT and
// SIGBREAK) removes it before the signal ends the process as it otherwise
// would. A signal the process ignores, or one another handler has taken, is
// left alone.
#pragma once

namespace hostsim {

// Installs the handlers at once rather than with the first pending file: the
// Windows tool does at its start, so that Ctrl-C always ends it with status
// 130, as a shell reports the Linux tool's end by SIGINT.
void catchInterrupts();

// Called by a writer whose write failed: on Windows, where the interrupt's
// handler runs beside the writer and closes its file, the writer waits there
// for the handler to end the process rather than report the closed file.
void awaitInterrupt();

// Remembers `path`, open as `fd` (closed before removal where an open file
// cannot be removed). `path` must stay valid until forgotten. Returns the
// slot to forget, or -1 when every slot is taken: that file is then not
// removed by a signal.
int rememberPendingFile(const char *path, int fd);
// The file is no longer pending: it was renamed into place or removed.
void forgetPendingFile(int slot);

}  // namespace hostsim
