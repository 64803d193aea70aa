// Which process wrote a file beside its final name. A writer killed outright
// (SIGKILL, a power cut) removes nothing; the next writer of the same name
// tells from the tag in such a file's name whether its writer is still there.
#pragma once

#include <string>

namespace hostsim {

// This process as a name can carry it: its id and when it started, and on
// Linux the process-id namespace the id belongs to and the machine's boot. An id alone would be
// reused; with its start time it names one process for good.
const std::string &writerTag();

// Whether the process `tag` names has ended. False whenever that cannot be
// told: a tag of another kind of system or namespace, or one that does not read.
bool writerIsGone(const std::string &tag);

}  // namespace hostsim
