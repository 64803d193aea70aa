// `vestrow-host export SCENE --gltf OUT.glb|OUT.gltf`: every item of the scene
// and its final motion as glTF 2.0, for programs that read glTF.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostsim/io/output_file.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/export/gltf_export.h"

namespace tools {

namespace {

struct ExportOptions {
  std::string scene;
  std::string gltf;
  std::string frames;
  std::string module;
};

void runExport(const ExportOptions &options) {
  GltfForm form = gltfFormOf(options.gltf);
  SceneSession session(options.scene, options.module);
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  SceneSamples samples = sampleScene(session, range);
  GltfAsset asset = buildGltf(session, samples, form);
  hostsim::writeOutputFile(options.gltf, asset.bytes);
  if (!reportsWork()) return;
  std::printf(
      "wrote %s: %zu item%s as %zu nodes (%zu camera%s, %zu light%s), %zu animated channel%s "
      "over frames %d to %d (%lld samples at %g fps)\n",
      options.gltf.c_str(), samples.items.size(), samples.items.size() == 1 ? "" : "s", asset.nodes,
      asset.cameras, asset.cameras == 1 ? "" : "s", asset.lights, asset.lights == 1 ? "" : "s",
      asset.channels, asset.channels == 1 ? "" : "s", range.first, range.last, range.count(),
      samples.framesPerSecond);
}

}  // namespace

void addExportCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "export", "Write every item and its final motion (keys, then the module) as glTF 2.0");
  auto options = std::make_shared<ExportOptions>();
  addSceneArgument(*cmd, options->scene);
  cmd->add_option("--gltf", options->gltf,
                  "the file to write: OUT.glb (binary) or OUT.gltf (JSON, buffer inside)")
      ->type_name("FILE")
      ->required();
  addFramesOption(*cmd, options->frames);
  addModuleOption(*cmd, options->module);
  cmd->footer(
      "Axes: the host's left-handed frame becomes glTF's by mirroring X, so right, up and "
      "forward keep their meaning. glTF time 0 is the range's first frame.");
  cmd->callback([options] { runExport(*options); });
}

}  // namespace tools
