/*
 * Tests each output against each input and throws at the first pair that is one file.
 */
#include "tools/session/kept_inputs.h"

#include "hostsim/io/output_file.h"
#include "hostsim/link/module_loader.h"
#include "tools/commands.h"

namespace tools {

void refuseOutputsOverInputs(const std::vector<NamedFile> &outputs,
                             const std::vector<NamedFile> &inputs) {
  for (const NamedFile &output : outputs) {
    // Standard output replaces no file.
    if (output.path == "-") continue;
    for (const NamedFile &input : inputs) {
      // Standard input is read whole before anything is written.
      if (input.path == "-" || !hostsim::namesSameFile(output.path, input.path)) continue;
      throw UsageError(output.what + " " + output.path + " would replace " + input.what + " " +
                       input.path + ": name another file");
    }
  }
}

// SceneSession::start resolves its module here too, so a caller that lists this path among the
// inputs names the file the session loads.
std::string moduleFileOf(const std::string &module) {
  return module.empty() ? hostsim::moduleBesideExecutable() : module;
}

}  // namespace tools
