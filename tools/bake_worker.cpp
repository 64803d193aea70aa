// The worker's side of `bake --jobs`: one job in, its blocks out.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "hostsim/files/scene_file.h"
#include "hostsim/io/ordered_text.h"
#include "hostsim/io/text_sink.h"
#include "tools/bake_wire.h"
#include "tools/bake_workers.h"
#include "tools/worker_process.h"

namespace tools {

namespace {

// What the worker reports, to the parent; throws once nobody reads it.
class ReportSink : public hostsim::TextSink {
 public:
  explicit ReportSink(WorkerEnd &end) : end_(end) {}
  using TextSink::write;
  void write(const char *data, size_t size) override {
    if (!end_.write(data, size)) throw CommandError("the bake this worker served has ended");
  }

 private:
  WorkerEnd &end_;
};

// Each block's motion to the parent, sent on a thread of its own while the
// next block is made: a parent busy for a moment (checking the scene, or
// waiting for a disk) holds a worker back only once two blocks wait.
class BlockSender : public BakeOutput {
 public:
  BlockSender(hostsim::TextSink &out, size_t items) : items_(items), sent_(out, 2, 2) {}
  void take(const BakeBlock &block) override {
    ReportHeader header;
    header.kind = static_cast<uint32_t>(ReportKind::Block);
    header.size = items_ * static_cast<uint64_t>(block.frames) * sizeof(hostsim::LocalMotion);
    auto bytes = std::make_shared<std::string>(sizeof header + header.size, '\0');
    std::memcpy(bytes->data(), &header, sizeof header);
    std::memcpy(bytes->data() + sizeof header, block.motion, static_cast<size_t>(header.size));
    sent_.add([bytes](hostsim::TextSink &out) { out.write(*bytes); });
  }
  void finish() override { sent_.finish(); }

 private:
  size_t items_;
  hostsim::OrderedText sent_;
};

[[noreturn]] void notStartedByBake() {
  throw CommandError(std::string(kBakeWorkerCommand) +
                     " is started by bake --jobs and reads its job from standard input");
}

BakeJob receiveJob(WorkerEnd &end, std::string &sceneText) {
  char magic[sizeof kJobMagic];
  uint64_t size = 0;
  if (!end.read(magic, sizeof magic) || std::memcmp(magic, kJobMagic, sizeof magic) != 0 ||
      !end.read(&size, sizeof size) || size > (1u << 30)) {
    notStartedByBake();
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!end.read(bytes.data(), bytes.size())) notStartedByBake();
  BakeJob job = decodeJob(bytes);
  if (job.sceneSize > hostsim::SCENE_MAX_FILE) notStartedByBake();
  sceneText.resize(static_cast<size_t>(job.sceneSize));
  if (!end.read(sceneText.data(), sceneText.size())) notStartedByBake();
  return job;
}

// The job's part of the bake, in blocks as large as the whole bake's.
BakePlan planOf(SceneSession &session, const BakeJob &job) {
  for (ItemId id : job.items) {
    if (!session.scene().find(id)) throw CommandError("a bake worker's job names no such item");
  }
  BakePlan plan = planBake(session, job.range, job.items);
  plan.blockFrames = job.blockFrames;
  return plan;
}

}  // namespace

int runBakeWorker() {
  if (WorkerEnd::inputIsTerminal()) notStartedByBake();
  WorkerEnd end;
  std::string sceneText;
  BakeJob job = receiveJob(end, sceneText);
  WorkerEnd::endWithParent(job.parent);
  ReportSink reports(end);
  BlockSender sender(reports, job.items.size());
  FailedReport where;
  std::string why;
  try {
    SceneSession session(job.scenePath, std::move(sceneText), job.modulePath);
    BakePlan plan = planOf(session, job);
    runBake(session, plan, {&sender}, ProgressShown::Never);
    return 0;
  } catch (const UnstorableValue &error) {
    where.blockFirst = static_cast<uint64_t>(error.blockFirst);
    where.item = error.item;
    why = error.what();
  } catch (const std::bad_alloc &) {
    why = "out of memory while baking " + job.scenePath + " (in a bake worker)";
  } catch (const std::exception &error) {
    why = error.what();
  }
  // After the blocks before the failure.
  try {
    sender.finish();
  } catch (const std::exception &) {
    return 1;  // nobody reads the reports any more
  }
  ReportHeader header;
  header.kind = static_cast<uint32_t>(ReportKind::Failed);
  header.size = sizeof where + why.size();
  if (end.write(&header, sizeof header) && end.write(&where, sizeof where)) {
    end.write(why.data(), why.size());
  }
  return 1;
}

}  // namespace tools
