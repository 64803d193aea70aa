// The parent's side of `bake --jobs`: start the workers, give each its job,
// and put their blocks together in the plan's order.
#include "tools/bake_workers.h"

#include <algorithm>
#include <memory>

#include "hostsim/link/module_loader.h"
#include "tools/bake_partition.h"
#include "tools/bake_wire.h"
#include "tools/worker_process.h"

namespace tools {

namespace {

// A worker's report that it failed.
struct Failure {
  FailedReport where;
  std::string why;
};

}  // namespace

BakeInWorkers::BakeInWorkers(SceneSession &session, const BakePlan &plan, unsigned workers,
                             const std::string &program)
    : session_(session), plan_(plan) {
  if (workers < 2 || !session.hasFile()) return;
  std::vector<std::vector<uint32_t>> parts = partitionBake(session, plan, workers);
  if (parts.size() < 2) return;
  const std::string worker = program.empty() ? hostsim::executablePath() : program;
  // All started first, then each given its job: a worker reads its job once
  // it runs, and the next need not wait for that.
  for (std::vector<uint32_t> &part : parts) {
    workers_.push_back(
        {std::make_unique<WorkerProcess>(worker, std::vector<std::string>{kBakeWorkerCommand}),
         std::move(part)});
  }
  for (Worker &started : workers_) giveJob(started);
}

BakeInWorkers::~BakeInWorkers() = default;

void BakeInWorkers::giveJob(Worker &worker) {
  const hostsim::SceneLines &lines = session_.file().lines();
  std::string_view text = lines.span(0, lines.size());
  BakeJob job;
  job.scenePath = session_.scenePath();
  job.modulePath = session_.module().path();
  job.sceneSize = text.size();
  job.range = plan_.range;
  job.blockFrames = plan_.blockFrames;
  for (uint32_t position : worker.items) job.items.push_back(plan_.items[position].item);
  job.parent = thisProcessId();
  std::string bytes = encodeJob(job);
  uint64_t size = bytes.size();
  if (!worker.process->write(kJobMagic, sizeof kJobMagic) ||
      !worker.process->write(&size, sizeof size) ||
      !worker.process->write(bytes.data(), bytes.size()) ||
      !worker.process->write(text.data(), text.size())) {
    ended(worker);
  }
  worker.process->closeInput();
}

// "a bake worker (items "A" to "B")", for messages about a worker itself.
std::string BakeInWorkers::nameOf(const Worker &worker) const {
  const std::string &first = plan_.items[worker.items.front()].name;
  const std::string &last = plan_.items[worker.items.back()].name;
  if (worker.items.size() == 1) return "the bake worker of \"" + first + "\"";
  return "a bake worker (items \"" + first + "\" to \"" + last + "\")";
}

void BakeInWorkers::ended(Worker &worker) {
  std::string how = worker.process->wait();
  throw CommandError(nameOf(worker) + " ended before its work was done" +
                     (how.empty() ? std::string() : " (" + how + ")"));
}

void BakeInWorkers::run(const std::vector<BakeOutput *> &outputs, ProgressShown progress) {
  if (workers_.empty()) {
    runBake(session_, plan_, outputs, progress);
    return;
  }
  receive(outputs, progress);
  for (BakeOutput *output : outputs) output->finish();
}

// A worker that has sent its last block ends by itself: it is waited for, and
// not killed while it does, whatever happens to the bake after.
void BakeInWorkers::finished(Worker &worker) {
  std::string how = worker.process->wait();
  if (!how.empty()) {
    throw CommandError(nameOf(worker) + " failed after its work was done (" + how + ")");
  }
}

void BakeInWorkers::receive(const std::vector<BakeOutput *> &outputs, ProgressShown shown) {
  long long total = plan_.range.count();
  size_t items = plan_.items.size();
  long long perBlock = std::clamp(plan_.blockFrames, 1LL, total);
  std::vector<hostsim::LocalMotion> motion(items * static_cast<size_t>(perBlock));
  Progress progress("baking: item-frame", total * static_cast<long long>(items), shown);
  for (long long first = 0; first < total; first += perBlock) {
    long long frames = std::min(perBlock, total - first);
    size_t itemBytes = static_cast<size_t>(frames) * sizeof(hostsim::LocalMotion);
    // The first value no scene file can hold in this block, as one process
    // meets it: at the earliest item, whichever worker has it.
    std::unique_ptr<Failure> unstorable;
    uint64_t unstorableAt = FailedReport::kNowhere;
    for (Worker &worker : workers_) {
      ReportHeader header;
      if (!worker.process->read(&header, sizeof header)) ended(worker);
      if (header.kind == static_cast<uint32_t>(ReportKind::Failed)) {
        Failure failure;
        if (header.size < sizeof failure.where || header.size > (1u << 20) ||
            !worker.process->read(&failure.where, sizeof failure.where)) {
          ended(worker);
        }
        failure.why.resize(static_cast<size_t>(header.size - sizeof failure.where));
        if (!worker.process->read(failure.why.data(), failure.why.size())) ended(worker);
        worker.process->wait();  // it ends by itself
        if (failure.where.blockFirst != static_cast<uint64_t>(first) ||
            failure.where.item >= worker.items.size()) {
          throw CommandError(failure.why);
        }
        uint64_t position = worker.items[static_cast<size_t>(failure.where.item)];
        if (position < unstorableAt) {
          unstorableAt = position;
          unstorable = std::make_unique<Failure>(std::move(failure));
        }
        continue;
      }
      if (header.kind != static_cast<uint32_t>(ReportKind::Block) ||
          header.size != itemBytes * worker.items.size()) {
        throw CommandError(nameOf(worker) + " sent what no bake worker sends");
      }
      for (uint32_t position : worker.items) {
        if (!worker.process->read(&motion[position * static_cast<size_t>(frames)], itemBytes)) {
          ended(worker);
        }
      }
      if (first + frames == total) finished(worker);
    }
    if (unstorable) throw CommandError(unstorable->why);
    BakeBlock block{first, frames, motion.data()};
    for (BakeOutput *output : outputs) output->take(block);
    progress.update((first + frames) * static_cast<long long>(items));
  }
}

}  // namespace tools
