// `vestrow-host export SCENE --gltf OUT.glb|OUT.gltf`: every item of the scene
// and its final motion as glTF 2.0, for programs that read glTF.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "hostsim/io/output_file.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/export/gltf_export.h"
#include "tools/export/object_meshes.h"
#include "tools/export/spilled_samples.h"
#include "tools/session/kept_inputs.h"

namespace tools {

namespace {

struct ExportOptions {
  std::string scene;
  std::string gltf;
  std::string frames;
  std::string module;
  std::string content;
};

void runExport(const ExportOptions &options) {
  GltfForm form = gltfFormOf(options.gltf);
  refuseOutputsOverInputs(
      {{"--gltf", options.gltf}},
      {{"the scene", options.scene}, {"the module", moduleFileOf(options.module)}});
  SceneSession session(options.scene, options.module, hostsim::TextKept::Settings);
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  SceneMeshes meshes = readSceneMeshes(session.scene(), options.scene, options.content);
  reportMeshes(session.scene(), meshes);
  hostsim::OutputFile out(options.gltf);
  // The samples, and the buffer until the JSON before it is known, wait in
  // scratch files beside the output.
  std::string folder = out.folder();
  if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
  // The motion is sampled a block of items at a time into a scratch file, and
  // the keys go before the glTF is built from it, so what the export holds
  // stays near the size of what it writes.
  SpilledSamples samples(folder);
  sampleSceneInBlocks(session, range,
                      [&](const SceneSamples &block, size_t first) { samples.add(block, first); });
  session.dropKeys();
  SampleBlocks blocks = [&](const std::function<void(const SceneSamples &, size_t)> &take) {
    samples.replay(take);
  };
  GltfAsset asset = buildGltf(session, range, blocks, &meshes, form, folder);
  asset.writeTo(out);
  out.commit();
  if (!reportsWork()) return;
  const size_t items = session.scene().items().size();
  std::printf(
      "wrote %s: %zu item%s as %zu nodes (%zu camera%s, %zu light%s, %zu mesh%s), %zu animated "
      "channel%s with %zu keys over frames %d to %d (%lld frames at %g fps)\n",
      options.gltf.c_str(), items, items == 1 ? "" : "s", asset.nodes, asset.cameras,
      asset.cameras == 1 ? "" : "s", asset.lights, asset.lights == 1 ? "" : "s", asset.meshes,
      asset.meshes == 1 ? "" : "es", asset.channels, asset.channels == 1 ? "" : "s", asset.keys,
      range.first, range.last, range.count(), session.scene().framesPerSecond);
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
  addContentOption(*cmd, options->content);
  cmd->footer(std::string("Axes: the host's left-handed frame becomes glTF's by mirroring X, so "
                          "right, up and forward keep their meaning. glTF time 0 is the range's "
                          "first frame. ") +
              kMeshesNote);
  cmd->callback([options] { runExport(*options); });
}

}  // namespace tools
