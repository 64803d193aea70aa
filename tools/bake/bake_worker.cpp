// The worker's side of `bake --jobs`: one job in, its blocks out.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/io/file_version.h"
#include "hostsim/io/ordered_text.h"
#include "hostsim/io/text_sink.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_wire.h"
#include "tools/bake/bake_workers.h"
#include "tools/bake/worker_process.h"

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

// Each block to the parent as the job asks for it (tools/bake/bake_wire.h), made
// on two threads of their own while the next block is evaluated, and sent in
// order: a parent busy for a moment (checking the scene, or waiting for a
// disk) holds a worker back only once two blocks wait.
class BlockSender : public BakeOutput {
 public:
  BlockSender(hostsim::TextSink &out, const BakeJob &job, const BakePlan &plan)
      : job_(job), rows_(plan), sent_(out, 2, 2) {}
  void take(const BakeBlock &block) override {
    auto motion = std::make_shared<const std::vector<hostsim::LocalMotion>>(
        block.motion, block.motion + job_.items.size() * static_cast<size_t>(block.frames));
    sent_.add([this, motion, copy = BakeBlock{block.first, block.frames, motion->data()}](
                  hostsim::TextSink &out) { send(copy, out); });
  }
  void finish() override { sent_.finish(); }

 private:
  void send(const BakeBlock &block, hostsim::TextSink &out) const {
    size_t frames = static_cast<size_t>(block.frames);
    size_t motion = job_.motion ? job_.items.size() * frames * sizeof(hostsim::LocalMotion) : 0;
    size_t lengths = job_.csv ? frames * job_.runs.size() * sizeof(uint32_t) : 0;
    size_t room = sizeof(ReportHeader) + motion + lengths +
                  (job_.csv ? frames * job_.items.size() * rows_.rowRoom() : 0);
    std::unique_ptr<char[]> bytes(new char[room]);  // not cleared: every byte sent is written
    char *at = bytes.get() + sizeof(ReportHeader);
    std::memcpy(at, block.motion, motion);
    at += motion;
    if (job_.csv) at = rows(block, reinterpret_cast<uint32_t *>(at), at + lengths);
    ReportHeader header;
    header.kind = static_cast<uint32_t>(ReportKind::Block);
    header.size = static_cast<uint64_t>(at - bytes.get()) - sizeof header;
    std::memcpy(bytes.get(), &header, sizeof header);
    out.write(bytes.get(), static_cast<size_t>(at - bytes.get()));
  }
  // Each frame's rows, run by run: their lengths at `lengths`, their text at
  // `text`; returns the end of the text.
  char *rows(const BakeBlock &block, uint32_t *lengths, char *text) const {
    for (long long f = 0; f < block.frames; ++f) {
      size_t first = 0;
      for (uint32_t run : job_.runs) {
        char *end = rows_.frameRows(block, f, first, first + run, text);
        uint32_t length = static_cast<uint32_t>(end - text);
        std::memcpy(lengths++, &length, sizeof length);
        text = end;
        first += run;
      }
    }
    return text;
  }

  const BakeJob &job_;
  CsvRows rows_;
  hostsim::OrderedText sent_;  // last: its threads end before what they read goes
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
  if (job.sceneFromFile) return job;
  sceneText.resize(static_cast<size_t>(job.sceneSize));
  if (!end.read(sceneText.data(), sceneText.size())) notStartedByBake();
  return job;
}

// The job's scene: the text sent, or the file the bake read, still as it was
// then. A worker writes no scene: it keeps the keys, not the lines.
std::unique_ptr<SceneSession> sessionOf(const BakeJob &job, std::string sceneText) {
  if (!job.sceneFromFile) {
    return std::make_unique<SceneSession>(job.scenePath, std::move(sceneText), job.modulePath,
                                          hostsim::TextKept::Settings);
  }
  auto session =
      std::make_unique<SceneSession>(job.scenePath, job.modulePath, hostsim::TextKept::Settings);
  // As it was before this read and after it.
  const hostsim::FileVersion asBaked{job.sceneSize, job.sceneWritten};
  if (session->sceneVersion() != asBaked || hostsim::regularFileVersion(job.scenePath) != asBaked) {
    throw CommandError(job.scenePath + " changed while it was baked: bake it again");
  }
  return session;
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
  if (job.belowParent) WorkerEnd::yieldToParent();
  ReportSink reports(end);
  BakePlan plan;  // outlives the blocks being sent
  std::unique_ptr<BlockSender> sender;
  FailedReport where;
  std::string why;
  try {
    std::unique_ptr<SceneSession> session = sessionOf(job, std::move(sceneText));
    plan = planOf(*session, job);
    sender = std::make_unique<BlockSender>(reports, job, plan);
    runBake(*session, plan, {sender.get()}, ProgressShown::Never);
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
    if (sender) sender->finish();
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
