// What a module file is, read from its bytes before it is loaded: its kind
// (an ELF shared object or a Windows DLL, and for which machine), whether it is
// whole (every part its headers name lies within the file), and the names it
// exports.
#pragma once

#include <string>
#include <vector>

namespace tools::validate {

struct ModuleBinary {
  std::string kind;          // "ELF 64-bit x86-64 shared object", "32-bit Windows DLL (i386)"
  bool ofThisBuild = false;  // the kind this build of the host loads
  std::string broken;  // the first part of the file that is cut or out of place; "" when whole
  std::vector<std::string> exports;  // exported names (read for a file of this build's kind)
};

// Throws a Fault when the file cannot be read.
ModuleBinary readModuleBinary(const std::string &path);
// The kind of module file this build loads, as ModuleBinary::kind names it.
std::string thisBuildsModuleKind();

}  // namespace tools::validate
