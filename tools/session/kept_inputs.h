// What a command reads it never writes over: an output that is the same file
// as the scene, a panel script or the module file (by path, or by device and
// inode once links are followed) is refused before any work is done.
#pragma once

#include <string>
#include <vector>

namespace tools {

// An option or an argument and the path it names: {"--csv", "a.lws"},
// {"the scene", "a.lws"}. An empty path names nothing.
struct NamedFile {
  std::string what;
  std::string path;
};

// Throws UsageError, one line naming both, when an output is an input:
// "--png p.lws would replace the scene p.lws: name another file".
void refuseOutputsOverInputs(const std::vector<NamedFile> &outputs,
                             const std::vector<NamedFile> &inputs);

// The module file a command given `--module` (empty: the default) loads.
std::string moduleFileOf(const std::string &module);

}  // namespace tools
