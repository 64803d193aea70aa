// The scene's samples set aside in a scratch file a block of items at a time,
// and handed back in the same blocks: for a command that samples while the
// keys are held and builds its output once they are given back, holding one
// block of motion at a time either way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/io/scratch_file.h"
#include "tools/export/scene_samples.h"

namespace tools {

class SpilledSamples {
 public:
  // Throws OutputError when no scratch file can be made in `folder`.
  explicit SpilledSamples(const std::string &folder);

  // Sets `block`, whose first item is item `first` of the scene, aside.
  void add(const SceneSamples &block, size_t first);
  // Hands every block back to `take`, as added and in that order.
  void replay(const std::function<void(const SceneSamples &, size_t)> &take) const;

 private:
  struct Block {
    uint64_t offset = 0, size = 0;
    size_t first = 0;
    FrameRange range;
    double framesPerSecond = 30;
    std::vector<ItemId> items;
    std::vector<size_t> breaks;  // per item, how many
  };

  hostsim::ScratchFile file_;
  std::vector<Block> blocks_;
};

}  // namespace tools
