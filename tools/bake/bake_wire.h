// What `bake --jobs` and its workers say to each other. The parent writes a
// worker's job to its standard input: eight bytes of kJobMagic, the job's size
// as a number, the job, then the scene file's text as the parent read it. The
// worker writes reports to its standard output, each a ReportHeader and as
// many bytes as it says. Both ends are this program on one machine, so numbers
// (and motion, as the doubles of hostsim::LocalMotion) travel in the
// machine's own layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/scene/scene.h"
#include "tools/session/frame_range.h"

namespace tools {

struct BakeJob {
  std::string scenePath;  // for messages, and read when sceneFromFile
  std::string modulePath;
  uint64_t sceneSize = 0;  // bytes of scene text after the job, or of the file
  // The worker reads the scene file itself, which must still be the size and
  // have the write time (sceneWritten) it had when the bake read it; else
  // the text comes after the job.
  bool sceneFromFile = false;
  int64_t sceneWritten = 0;
  FrameRange range;
  long long blockFrames = 1;
  std::vector<ItemId> items;  // the worker's, in the bake's order
  // The items in runs that follow each other in the bake's order, by length:
  // the CSV rows of a frame are sent run by run.
  std::vector<uint32_t> runs;
  bool motion = true;  // send each block's motion
  bool csv = false;    // send each block's CSV rows
  int64_t parent = 0;  // the parent's process id
  // Run below the parent: there are as many workers as cores or more, and
  // the parent must keep up with all of them.
  bool belowParent = true;
};

constexpr char kJobMagic[8] = {'v', 'b', 'a', 'k', 'e', 'j', 'o', 'b'};

// The job as bytes, and back; decodeJob throws CommandError for bytes that
// are not a job.
std::string encodeJob(const BakeJob &job);
BakeJob decodeJob(std::string_view bytes);

// A worker reports every block of the bake in order, then ends with status 0;
// or, in place of a block, that it failed, and ends.
enum class ReportKind : uint32_t {
  // What the job asks for of the block, in this order: the motion of the
  // job's items (item by item, frames in order); the CSV rows, as a uint32_t
  // length for each frame and run (frame by frame, runs in order), then the
  // text of those pieces in the same order.
  Block = 1,
  Failed = 2,  // a FailedReport, then one line saying why
};

struct ReportHeader {
  uint32_t kind = 0;
  uint32_t reserved = 0;
  uint64_t size = 0;  // bytes that follow
};

// Where a worker failed: at which of the job's items, in the block that
// starts at which frame index, for a value no scene file can hold; kNowhere
// for anything else.
struct FailedReport {
  static constexpr uint64_t kNowhere = UINT64_MAX;
  uint64_t blockFirst = kNowhere;
  uint64_t item = kNowhere;  // an index into the job's items
};

}  // namespace tools
