// A fuzzed scene baked as `vestrow-host bake --csv --out` bakes it (over at
// most 16 of its frames), the baked scene written back and read again. The
// baked scene must read, and its keys must replay the motion baked to the
// precision the file keeps: bit for bit, except angles in the v1 and v2
// layouts, which the file holds in degrees: there within a relative 1e-15 (a
// few units in the last place, from the conversion there and back). Every
// number in the CSV must read back as the double baked. A bake may refuse
// (a value no scene file can hold, a scene the command refuses), never crash.
//
// Seeds (fuzz/corpus/bake_write_back_fuzz/): the example, a v1 scene of our own,
// and two of assimp's test scenes (tests/data/scenes, under their BSD licence)
// with a Vestrow block added to their light and camera.
#include <dlfcn.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/scene/angle_units.h"
#include "tools/bake/bake.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_scene.h"
#include "tools/commands.h"

namespace {

const std::string &scratchFolder() {
  static const std::string folder = std::filesystem::temp_directory_path().string();
  return folder;
}

const std::string &scenePath() {
  static const std::string path =
      scratchFolder() + "/vestrow-bake-fuzz-" + std::to_string(getpid()) + ".lws";
  return path;
}

const std::string &modulePath() {
  static const std::string path = [] {
    std::string module = hostsim::moduleBesideExecutable();
    // Held loaded for the whole run: every session would otherwise map it anew.
    dlopen(module.c_str(), RTLD_NOW);
    return module;
  }();
  return path;
}

bool replays(double baked, double keyed, bool inDegrees) {
  if (!inDegrees) return baked == keyed;
  return std::fabs(baked - keyed) <= 1e-15 * std::fabs(baked) + 1e-300;
}

double parsed(const std::string &text) {
  double value = 0;
  std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) std::abort();
  return value;
}

// Every number of every CSV row against the motion baked.
void checkCsv(const std::string &csv, const tools::BakePlan &plan,
              const std::vector<std::vector<hostsim::LocalMotion>> &motion) {
  size_t start = csv.find('\n') + 1;
  for (size_t f = 0; f < motion.front().size(); ++f) {
    for (size_t i = 0; i < plan.items.size(); ++i) {
      size_t end = csv.find('\n', start);
      std::string row = csv.substr(start, end - start);
      start = end + 1;
      // The numbers after the name, which may hold commas of its own.
      std::vector<std::string> fields;
      size_t at = row.size();
      for (int n = 0; n < 9; ++n) {
        size_t comma = row.rfind(',', at - 1);
        fields.insert(fields.begin(), row.substr(comma + 1, at - comma - 1));
        at = comma;
      }
      const hostsim::LocalMotion &m = motion[i][f];
      for (int c = 0; c < 3; ++c) {
        if (parsed(fields[static_cast<size_t>(c)]) != m.position[static_cast<size_t>(c)] ||
            parsed(fields[static_cast<size_t>(3 + c)]) !=
                m.rotation[static_cast<size_t>(c)] * hostsim::kDegreesPerRadian ||
            parsed(fields[static_cast<size_t>(6 + c)]) != m.scale[static_cast<size_t>(c)]) {
          std::abort();
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  try {
    hostsim::readSceneText(text);
  } catch (const hostsim::Fault &) {
    return 0;
  }
  {
    std::ofstream out(scenePath(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  tools::BakePlan plan;
  std::vector<std::vector<hostsim::LocalMotion>> motion;
  hostsim::StringSink csv, baked;
  int version = 0;
  try {
    tools::SceneSession session(scenePath(), modulePath());
    tools::FrameRange range = tools::sceneFrameRange(session.scene());
    if (range.count() > 16) range.last = static_cast<int>(range.first + 15LL * range.step);
    plan = tools::planBake(session, range);
    if (plan.items.empty() || plan.items.size() > 64) return 0;
    tools::BakeRecorder recorder(plan);
    tools::CsvBakeWriter csvWriter(csv, plan);
    tools::BakeSpool spool(plan, scratchFolder());
    tools::runBake(session, plan, {&recorder, &csvWriter, &spool});
    tools::applyBake(session, plan, spool);
    session.file().write(baked);
    motion = recorder.motion;
    version = session.file().version();
  } catch (const hostsim::Fault &) {
    return 0;
  }

  // Uncaught, a fault here ends the run as a failure.
  hostsim::SceneRead back = hostsim::readSceneText(baked.text);
  for (size_t i = 0; i < plan.items.size(); ++i) {
    for (size_t f = 0; f < motion[i].size(); ++f) {
      hostsim::LocalMotion keyed = hostsim::keyedMotion(back.scene, plan.items[i].item,
                                                        plan.time(static_cast<long long>(f)));
      const hostsim::LocalMotion &m = motion[i][f];
      for (size_t c = 0; c < 3; ++c) {
        if (!replays(m.position[c], keyed.position[c], false) ||
            !replays(m.rotation[c], keyed.rotation[c], version <= 2) ||
            !replays(m.scale[c], keyed.scale[c], false)) {
          std::abort();
        }
      }
    }
  }
  checkCsv(csv.text, plan, motion);
  return 0;
}
