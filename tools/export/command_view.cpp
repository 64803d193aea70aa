// `vestrow-host view SCENE --html OUT.html`: the scene, its motion and the
// module's event lanes in one page that opens in a browser from disk.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "hostsim/io/output_file.h"
#include "hostsim/text/host_text.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/export/gltf_export.h"
#include "tools/export/object_meshes.h"
#include "tools/export/viewer_data.h"
#include "tools/export/viewer_page.h"
#include "tools/session/kept_inputs.h"

namespace tools {

namespace {

struct ViewOptions {
  std::string scene;
  std::string frames;
  std::string html;
  std::string module;
  std::string content;
};

// Samples the whole range into memory at once, because the page data and the glTF are both built
// from the same samples.
void runView(const ViewOptions &options) {
  // Comes before the scene is loaded, so a page path that names an input stops the command with
  // nothing read or written.
  refuseOutputsOverInputs(
      {{"--html", options.html}},
      {{"the scene", options.scene}, {"the module", moduleFileOf(options.module)}});
  SceneSession session(options.scene, options.module, hostsim::TextKept::Settings);
  FrameRange range = chooseFrameRange(options.frames, session.scene());
  SceneSamples samples = sampleScene(session, range);
  SceneMeshes meshes = readSceneMeshes(session.scene(), options.scene, options.content);
  reportMeshes(session.scene(), meshes);
  // What the page evaluates comes first: the keys go before the glTF is built.
  ViewerContent data = viewerContent(session, samples, gltfItemNodes(session.scene()));
  session.dropKeys();
  // Built after the keys are dropped, so it works from the samples already taken and from the
  // scene's items and settings.
  GltfAsset asset = buildGltf(session, samples, GltfForm::Binary, &meshes);
  std::string title =
      hostsim::hostTextToUtf8(std::filesystem::path(options.scene).filename().string()) +
      " - Vestrow";
  std::string page = viewerPage(title, data, asset.bytes());
  // The page is complete in memory by now; a failure in any step above leaves the output path
  // untouched by this function.
  hostsim::writeOutputFile(options.html, page);
  if (!reportsWork()) return;
  std::printf("wrote %s (%.1f MB): %zu items, %zu driven, frames %d to %d; open it in a browser\n",
              options.html.c_str(), page.size() / 1e6, samples.items.size(),
              session.drivenItems().size(), range.first, range.last);
}

}  // namespace

void addViewCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "view", "Write a page that shows the scene, its motion and the event lanes in a browser");
  // Shared with the callback, because the options are bound to these strings by reference and are
  // filled in at parsing, after this function has returned.
  auto options = std::make_shared<ViewOptions>();
  addSceneArgument(*cmd, options->scene);
  addFramesOption(*cmd, options->frames);
  cmd->add_option("--html", options->html,
                  "the page to write; it holds everything and opens from disk")
      ->type_name("FILE")
      ->required();
  addModuleOption(*cmd, options->module);
  addContentOption(*cmd, options->content);
  cmd->footer(kMeshesNote);
  // The lambda's copy of the pointer keeps the strings alive until the command runs.
  cmd->callback([options] { runView(*options); });
}

}  // namespace tools
