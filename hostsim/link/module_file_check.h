// A module file is read and checked before the system's loader sees it. The
// loader maps what the headers declare: a file cut short maps pages past its
// end, and the first touch of one kills the process (SIGBUS) with no word. A
// file of the other build fails with the loader's own words ("invalid ELF
// header", "error 193"), which do not say what to do.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// What keeps `bytes` from being a module this build loads: its headers and
// what the loader maps from the file (an ELF library's segments, a PE
// library's sections) lying inside it, the library of this build's kind and
// machine. What the loader never reads (an ELF file's section table, a PE
// file's symbols) is not looked at. A library of the other build (a Windows DLL for
// the Linux tool, an ELF one for the Windows tool) is `otherBuild`; anything
// else unfit says why. Neither: the loader may have it.
struct ModuleImageFault {
  bool otherBuild = false;
  std::string why;
  bool any() const { return otherBuild || !why.empty(); }
};
ModuleImageFault moduleImageFault(std::string_view bytes);

// Reads the module file at `path` and checks it as above. Throws a Fault, one
// line naming the path: "cannot load PATH: why", or "PATH is the Windows
// module: run it with vestrow-host.exe" (and the Linux one's likewise).
void checkModuleFile(const std::string &path);

}  // namespace hostsim
