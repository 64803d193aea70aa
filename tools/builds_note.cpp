#include "tools/commands.h"

namespace tools {

#ifdef _WIN32
const char *const kBuildsNote =
    "This is the Windows build: it has every command but the studio and writes no PNG (plot, "
    "panel --png, the demo's pictures and studio need the Linux build); export and view work in "
    "full.";
#else
const char *const kBuildsNote =
    "The Windows build (vestrow-host.exe) has every command but studio and writes no PNG: "
    "studio, plot, panel --png and the demo's pictures need this one; export and view work in "
    "both.";
#endif

}  // namespace tools
