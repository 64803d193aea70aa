// Temporary files that an interrupted command must not leave behind. While a
// file is pending, SIGINT, SIGTERM, SIGHUP or SIGPIPE (on Windows SIGINT and
// SIGBREAK) removes it before the signal ends the process as it otherwise
// would. A signal the process ignores, or one another handler has taken, is
// left alone.
#pragma once

namespace hostsim {

// Remembers `path`, open as `fd` (closed before removal where an open file
// cannot be removed). `path` must stay valid until forgotten. Returns the
// slot to forget, or -1 when every slot is taken: that file is then not
// removed by a signal.
int rememberPendingFile(const char *path, int fd);
// The file is no longer pending: it was renamed into place or removed.
void forgetPendingFile(int slot);

}  // namespace hostsim
