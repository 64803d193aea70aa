/*
 * Reorders a bake's blocks of motion from frames to channels, appends them to a scratch file, and
 * lets the scene file pull each item's keys from there. applyBake() hands the scene one ItemKeys
 * per item, which finds values by arithmetic on stored_ and perBlock_ alone. The last block must
 * therefore be taken before keys are read, since the key count and the offsets depend on both.
 */
#include "tools/bake/bake_scene.h"

#include <algorithm>

#include "tools/commands.h"

namespace tools {

namespace {

constexpr int kChannels = hostsim::ITEM_CHANNEL_COUNT;

}  // namespace

class BakeSpool::ItemKeys : public hostsim::BakedKeys {
 public:
  ItemKeys(const BakeSpool &spool, size_t item) : spool_(spool), item_(item) {}
  size_t count() const override { return static_cast<size_t>(spool_.stored_); }
  // A channel's frames lie side by side only within one block, so a range is read in pieces that
  // end at block borders: with 100 frames a block, 30 keys from 90 on come as 10, then 20. The
  // range must lie within count().
  void read(int channel, size_t first, size_t n, int *frames, double *values) const override {
    size_t done = 0;
    while (done < n) {
      long long index = static_cast<long long>(first + done);
      long long framesLeft = 0;
      uint64_t offset = spool_.offsetOf(item_, channel, index, framesLeft);
      size_t run = std::min(n - done, static_cast<size_t>(framesLeft));
      spool_.file_.readAt(offset, values + done, run * sizeof(double));
      for (size_t k = 0; k < run; ++k) {
        frames[done + k] = spool_.plan_.range.frame(index + static_cast<long long>(k));
      }
      done += run;
    }
    spool_.countRead(n);
  }

 private:
  const BakeSpool &spool_;
  size_t item_;
};

BakeSpool::BakeSpool(const BakePlan &plan, const std::string &folder, ProgressShown progress)
    : plan_(plan), file_(folder), shown_(progress) {}

long long BakeSpool::keysToWrite() const {
  return stored_ * static_cast<long long>(plan_.items.size()) * kChannels;
}

void BakeSpool::countRead(size_t keys) const {
  // Keys are read on every thread the scene is written on.
  std::lock_guard<std::mutex> lock(progressLock_);
  if (!progress_)
    progress_ = std::make_unique<Progress>("writing the scene: key", keysToWrite(), shown_);
  read_ += static_cast<long long>(keys);
  // Keys asked for twice count twice, hence the cap.
  progress_->update(std::min(read_, keysToWrite()));
}

void BakeSpool::written() {
  std::lock_guard<std::mutex> lock(progressLock_);
  if (progress_) progress_->update(keysToWrite());
  progress_.reset();
}

void BakeSpool::take(const BakeBlock &block) {
  // Offsets need blocks without gaps, and a short one only at the end: after 100, 100 and 50
  // frames stored_ is 250, no multiple of 100, so a further block is refused.
  if (block.first != stored_ || (perBlock_ > 0 && stored_ % perBlock_ != 0)) {
    throw CommandError("a bake's blocks came out of order");
  }
  if (perBlock_ == 0) perBlock_ = block.frames;
  // Channel by channel within each item, as the scene file reads them back.
  size_t items = plan_.items.size();
  size_t frames = static_cast<size_t>(block.frames);
  channelMajor_.resize(items * kChannels * frames);
  double *out = channelMajor_.data();
  for (size_t i = 0; i < items; ++i) {
    for (int c = 0; c < kChannels; ++c) {
      for (size_t f = 0; f < frames; ++f) {
        const hostsim::LocalMotion &m = block.at(i, static_cast<long long>(f));
        // Channels 0 to 2 are position, 3 to 5 rotation, 6 to 8 scale: channel 7 is scale[1].
        const hostsim::Vec3 &group = c < 3 ? m.position : c < 6 ? m.rotation : m.scale;
        *out++ = group[static_cast<size_t>(c % 3)];
      }
    }
  }
  file_.append(channelMajor_.data(), channelMajor_.size() * sizeof(double));
  stored_ += block.frames;
}

// With 2 items, blocks of 100 and 250 frames stored, index 230 falls in the block that starts at
// 200 and holds 50, so 20 frames are left. For item 1, channel 4, 200 * 2 * 9 = 3600 values of
// earlier blocks, 13 * 50 = 650 of earlier channels and 30 frames come first: value 4280, byte
// 34240.
uint64_t BakeSpool::offsetOf(size_t item, int channel, long long index,
                             long long &framesLeft) const {
  uint64_t items = plan_.items.size();
  uint64_t block = static_cast<uint64_t>(index / perBlock_);
  uint64_t blockStart = block * static_cast<uint64_t>(perBlock_);
  uint64_t blockFrames = std::min<uint64_t>(static_cast<uint64_t>(perBlock_),
                                            static_cast<uint64_t>(stored_) - blockStart);
  uint64_t within = static_cast<uint64_t>(index) - blockStart;
  framesLeft = static_cast<long long>(blockFrames - within);
  uint64_t blockOffset = blockStart * items * kChannels;
  uint64_t channelOffset = (item * kChannels + static_cast<uint64_t>(channel)) * blockFrames;
  return (blockOffset + channelOffset + within) * sizeof(double);
}

std::shared_ptr<const hostsim::BakedKeys> BakeSpool::keysOf(size_t item) const {
  return std::make_shared<ItemKeys>(*this, item);
}

void applyBake(SceneSession &session, const BakePlan &plan, const BakeSpool &spool) {
  hostsim::SceneFile &file = session.file();
  for (size_t i = 0; i < plan.items.size(); ++i) {
    try {
      file.bakeMotion(plan.items[i].item, spool.keysOf(i), plan.framesPerSecond);
    } catch (const hostsim::Fault &fault) {
      throw CommandError("cannot bake \"" + plan.items[i].name + "\": " + fault.what());
    }
  }
  const std::vector<hostsim::HandlerBlock> &blocks = file.handlerBlocks();
  for (size_t b = blocks.size(); b-- > 0;) {
    // Blocks of other servers stay, even on a baked item.
    if (file.isRemoved(b) || blocks[b].serverName != session.serverName()) continue;
    for (const BakedItem &baked : plan.items) {
      if (blocks[b].item == baked.item) {
        file.removeHandlerBlock(b);
        break;
      }
    }
  }
}

}  // namespace tools
