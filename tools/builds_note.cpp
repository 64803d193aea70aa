/*
 * Picks one of two texts at compile time, so a program carries only the note for its own platform:
 * each says what this build can do and what needs the other.
 */
#include "tools/commands.h"

namespace tools {

#ifdef _WIN32
const char *const kBuildsNote =
    "This is the Windows build: it loads the shipped vestrow.p and draws no pictures; plot, panel "
    "--png, the demo's pictures and studio need the Linux build. Its export and view write no "
    "meshes (it reads no object files).";
#else
const char *const kBuildsNote =
    "The Windows build (vestrow-host.exe) loads the shipped vestrow.p and draws no pictures: "
    "studio, plot, panel --png and the demo's pictures need this one; export, view, items and "
    "the JSON outputs work in both, but its export and view write no meshes.";
#endif

}  // namespace tools
