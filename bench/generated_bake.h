// What the bake benchmark and the stress bake share: a generated scene written
// to a file of its own, read back into a tools::SceneSession with the module
// beside the program, as `vestrow-host bake` does.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "hostsim/link/module_loader.h"
#include "tests/generator/scene_generator.h"
#include "tools/session/scene_session.h"

namespace bench {

// A scene file that lives as long as this object.
class SceneFile {
 public:
  SceneFile(const std::string &text, const std::string &stem) {
    path_ =
        (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".lws"))
            .string();
    std::ofstream out(path_, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path_);
    bytes_ = text.size();
  }
  ~SceneFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  SceneFile(const SceneFile &) = delete;
  SceneFile &operator=(const SceneFile &) = delete;

  const std::string &path() const { return path_; }
  size_t bytes() const { return bytes_; }

 private:
  std::string path_;
  size_t bytes_ = 0;
};

// The bake benchmark's scene: 100 objects with chains of 4 bones, six keyed
// channels of 8 keys each, the events' sources among them; the driven targets
// carry 1 to 10 events each.
inline generator::SceneShape bakeBenchShape(int targets, int frames) {
  generator::SceneShape shape;
  shape.seed = 8;
  shape.objects = 100;
  shape.bonesPerObject = 4;
  shape.keyedChannels = 6;
  shape.keysPerChannel = 8;
  shape.firstFrame = 0;
  shape.lastFrame = frames - 1;
  shape.drivenTargets = targets;
  shape.minEvents = 1;
  shape.maxEvents = 10;
  return shape;
}

// The 10,000-item bake's scene: one rig of 100 objects with chains of 100
// bones, and `targets` driven targets with one event each, its source one of
// the rig's objects or bones. The first frame finds every event's source by
// the module's name walk: every object, and for a bone every bone of every
// object, about 10^4 names per event.
inline generator::SceneShape rigBakeShape(int targets, int frames) {
  generator::SceneShape shape = bakeBenchShape(targets, frames);
  shape.seed = 15;
  shape.bonesPerObject = 100;
  shape.keysPerChannel = 3;
  shape.minEvents = 1;
  shape.maxEvents = 1;
  return shape;
}

// A scene written out and read back with its instances live.
struct BakeScene {
  BakeScene(const generator::SceneShape &shape, const std::string &stem)
      : file(generator::generateScene(shape), stem),
        session(std::make_unique<tools::SceneSession>(file.path(),
                                                      hostsim::moduleBesideExecutable())) {}
  SceneFile file;
  std::unique_ptr<tools::SceneSession> session;
};

}  // namespace bench
