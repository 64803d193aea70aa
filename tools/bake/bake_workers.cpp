// The parent's side of `bake --jobs`: start the workers, give each its job,
// and put their blocks together in the plan's order.
#include "tools/bake/bake_workers.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "hostsim/link/module_loader.h"
#include "tools/bake/bake_csv.h"
#include "tools/bake/bake_partition.h"
#include "tools/bake/bake_wire.h"
#include "tools/bake/worker_process.h"

namespace tools {

namespace {

// A worker's report that it failed.
struct Failure {
  FailedReport where;
  std::string why;
};

// The positions of `items` (in order) as runs of consecutive ones, by length.
std::vector<uint32_t> runsOf(const std::vector<uint32_t> &items) {
  std::vector<uint32_t> runs;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && items[i] == items[i - 1] + 1) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  return runs;
}

}  // namespace

BakeInWorkers::BakeInWorkers(SceneSession &session, const BakePlan &plan, unsigned workers,
                             FromWorkers sends, const std::string &program)
    : session_(session), plan_(plan), sends_(sends) {
  if (workers < 2 || !session.hasFile()) return;
  std::vector<std::vector<uint32_t>> parts = partitionBake(session, plan, workers);
  if (parts.size() < 2) return;
  const std::string worker = program.empty() ? hostsim::executablePath() : program;
  // All started first, then each given its job: a worker reads its job once
  // it runs, and the next need not wait for that.
  for (std::vector<uint32_t> &part : parts) {
    auto process =
        std::make_unique<WorkerProcess>(worker, std::vector<std::string>{kBakeWorkerCommand});
    Worker &started = workers_.emplace_back();
    started.process = std::move(process);
    started.runs = runsOf(part);
    started.items = std::move(part);
  }
  // The CSV rows of a frame come run by run, in the plan's order.
  std::vector<std::pair<uint32_t, Run>> firsts;
  for (size_t w = 0; w < workers_.size(); ++w) {
    size_t item = 0;
    for (size_t r = 0; r < workers_[w].runs.size(); ++r) {
      firsts.push_back({workers_[w].items[item], Run{w, r}});
      item += workers_[w].runs[r];
    }
  }
  std::sort(firsts.begin(), firsts.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  for (const auto &first : firsts) runs_.push_back(first.second);
  for (Worker &started : workers_) giveJob(started);
}

BakeInWorkers::~BakeInWorkers() = default;

void BakeInWorkers::giveJob(Worker &worker) {
  // The text read here, or, where this process kept only the scene, the file
  // as it was then: the same bytes.
  const hostsim::SceneLines &lines = session_.file().lines();
  std::string_view text = lines.whole() ? lines.span(0, lines.size()) : std::string_view();
  BakeJob job;
  job.scenePath = session_.scenePath();
  job.modulePath = session_.module().path();
  job.sceneSize = text.size();
  if (!lines.whole()) {
    if (!session_.sceneVersion())
      throw std::logic_error("a bake of a scene kept in part, from no file");
    job.sceneFromFile = true;
    job.sceneSize = session_.sceneVersion()->size;
    job.sceneWritten = session_.sceneVersion()->written;
  }
  job.range = plan_.range;
  job.blockFrames = plan_.blockFrames;
  for (uint32_t position : worker.items) job.items.push_back(plan_.items[position].item);
  job.runs = worker.runs;
  job.motion = sends_.motion;
  job.csv = sends_.csv;
  job.parent = thisProcessId();
  // Fewer workers than cores leave the parent a core of its own: they run at
  // its priority, as the plain bakes of their shares would, and lose no time
  // to other programs on a shared machine.
  job.belowParent = workers_.size() >= availableCores();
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

void BakeInWorkers::run(CsvBakeWriter *csv, const std::vector<BakeOutput *> &outputs,
                        ProgressShown progress) {
  if (workers_.empty()) {
    std::vector<BakeOutput *> all = outputs;
    if (csv) all.insert(all.begin(), csv);
    runBake(session_, plan_, all, progress);
    return;
  }
  bool motionTaken = !outputs.empty() || (csv && !sends_.csv);
  if (motionTaken && !sends_.motion) {
    throw std::logic_error("bake workers asked for no motion, and an output takes it");
  }
  if (sends_.csv && !csv) throw std::logic_error("bake workers asked for rows nobody takes");
  receive(csv, outputs, progress);
  for (Worker &worker : workers_) finished(worker);
  if (csv) csv->finish();
  for (BakeOutput *output : outputs) output->finish();
}

// A worker that has sent its last block ends by itself. All are waited for
// once the last block is written, so that they end side by side, not one
// after another while the others' last blocks wait.
void BakeInWorkers::finished(Worker &worker) {
  std::string how = worker.process->wait();
  if (!how.empty()) {
    throw CommandError(nameOf(worker) + " failed after its work was done (" + how + ")");
  }
}

void BakeInWorkers::receive(CsvBakeWriter *csv, const std::vector<BakeOutput *> &outputs,
                            ProgressShown shown) {
  long long total = plan_.range.count();
  size_t items = plan_.items.size();
  long long perBlock = std::clamp(plan_.blockFrames, 1LL, total);
  std::vector<hostsim::LocalMotion> motion(sends_.motion ? items * static_cast<size_t>(perBlock)
                                                         : 0);
  Progress progress("baking: item-frame", total * static_cast<long long>(items), shown);
  for (long long first = 0; first < total; first += perBlock) {
    long long frames = std::min(perBlock, total - first);
    size_t itemBytes =
        sends_.motion ? static_cast<size_t>(frames) * sizeof(hostsim::LocalMotion) : 0;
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
      size_t motionBytes = itemBytes * worker.items.size();
      if (header.kind != static_cast<uint32_t>(ReportKind::Block) || header.size < motionBytes ||
          (!sends_.csv && header.size != motionBytes)) {
        throw CommandError(nameOf(worker) + " sent what no bake worker sends");
      }
      for (uint32_t position : worker.items) {
        if (itemBytes > 0 &&
            !worker.process->read(&motion[position * static_cast<size_t>(frames)], itemBytes)) {
          ended(worker);
        }
      }
      if (sends_.csv) {
        receiveRows(worker, frames, static_cast<size_t>(header.size - motionBytes), csv->rowRoom());
      }
    }
    if (unstorable) throw CommandError(unstorable->why);
    if (sends_.csv) writeRows(*csv, frames);
    BakeBlock block{first, frames, motion.data()};
    if (csv && !sends_.csv) csv->take(block);
    for (BakeOutput *output : outputs) output->take(block);
    progress.update((first + frames) * static_cast<long long>(items));
  }
}

// A block's CSV rows of `size` bytes: their lengths, then their text.
void BakeInWorkers::receiveRows(Worker &worker, long long frames, size_t size, size_t rowRoom) {
  size_t pieces = static_cast<size_t>(frames) * worker.runs.size();
  size_t most = static_cast<size_t>(frames) * worker.items.size() * rowRoom;
  worker.rowLengths.resize(pieces);
  if (size < pieces * sizeof(uint32_t) || size - pieces * sizeof(uint32_t) > most) {
    throw CommandError(nameOf(worker) + " sent what no bake worker sends");
  }
  if (!worker.process->read(worker.rowLengths.data(), pieces * sizeof(uint32_t))) ended(worker);
  size_t text = size - pieces * sizeof(uint32_t), lengths = 0;
  for (uint32_t length : worker.rowLengths) lengths += length;
  if (lengths != text) throw CommandError(nameOf(worker) + " sent what no bake worker sends");
  worker.rows.resize(text);
  if (!worker.process->read(worker.rows.data(), text)) ended(worker);
}

// Every frame's rows, run by run in the plan's order: each worker's text is
// read from its start to its end.
void BakeInWorkers::writeRows(CsvBakeWriter &csv, long long frames) {
  std::vector<size_t> at(workers_.size(), 0);
  for (long long f = 0; f < frames; ++f) {
    for (const Run &run : runs_) {
      const Worker &worker = workers_[run.worker];
      uint32_t size = worker.rowLengths[static_cast<size_t>(f) * worker.runs.size() + run.run];
      csv.takeRows(std::string_view(worker.rows).substr(at[run.worker], size));
      at[run.worker] += size;
    }
  }
}

}  // namespace tools
