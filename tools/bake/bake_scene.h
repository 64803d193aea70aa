// A bake keyed into the scene: the driven items' motion replaces their motion
// blocks, and the module's blocks leave them, so the scene plays the same
// without the module. A scene file holds each item's keys channel by channel
// over every frame, while a bake makes every item's channels a block of frames
// at a time: the blocks wait in a scratch file (72 bytes per item and frame)
// until the scene is written, read back channel by channel.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/io/scratch_file.h"
#include "tools/bake/bake.h"

namespace tools {

class BakeSpool : public BakeOutput {
 public:
  // Keeps the blocks in a scratch file in `folder`; `plan` must outlive the
  // spool. Writing the scene shows progress as `progress` says.
  BakeSpool(const BakePlan &plan, const std::string &folder,
            ProgressShown progress = ProgressShown::OnTerminal);
  void take(const BakeBlock &block) override;
  // The keys of the plan's item `item`, read from the spool as the scene is
  // written, on any thread; valid while the spool lives.
  std::shared_ptr<const hostsim::BakedKeys> keysOf(size_t item) const;
  // The scene is written: progress ends.
  void written();

 private:
  class ItemKeys;
  // Where channel `channel` of item `item` starts in the block holding frame
  // `index`, and how many of the block's frames from there on.
  uint64_t offsetOf(size_t item, int channel, long long index, long long &framesLeft) const;

  // Keys read back, against every item's nine channels: an item with fewer
  // ends the count early, which written() makes up.
  void countRead(size_t keys) const;
  long long keysToWrite() const;

  const BakePlan &plan_;
  hostsim::ScratchFile file_;
  ProgressShown shown_;
  mutable std::mutex progressLock_;
  mutable std::unique_ptr<Progress> progress_;  // made when writing starts
  mutable long long read_ = 0;
  long long perBlock_ = 0;  // frames in every block but the last
  long long stored_ = 0;    // frames taken so far
  std::vector<double> channelMajor_;
};

// Keys every item of the bake into the session's file and removes the module's
// blocks from them; the spool must live until the file is written.
void applyBake(SceneSession &session, const BakePlan &plan, const BakeSpool &spool);

}  // namespace tools
