// `bake --jobs N`: the bake's items split among worker processes of this
// program. Each worker is given the scene file's text as read here and loads
// the module as a host does, bakes its items block by block (each block one
// evaluation, as a single process makes it) and sends back each block's
// motion, its CSV rows, or both; the blocks are put together here in the
// plan's order and handed to the outputs, which write them as they do for a
// bake in one process: the same bytes.
//
// A worker evaluates whatever its items read, so sources driven by items of
// other workers are worked out again where they are needed; evaluation is
// deterministic, so every worker finds what any other would. Items tied by a
// cycle share a worker (tools/bake/bake_partition.h).
//
// A worker that fails (a value no scene file can hold, a crash) fails the bake
// with one line, and the other workers are killed; the value named is the one
// a single process would have named first. Workers die with the bake, so an
// interrupted bake leaves none running.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/bake/bake.h"

namespace tools {

// More workers than this a bake does not start.
constexpr unsigned kMostBakeJobs = 1024;

class CsvBakeWriter;
class WorkerProcess;

// What the workers send of each block: its motion, for the outputs given
// blocks; its CSV rows, made in the workers for the bake's CSV, so that the
// text of the bake is made on every core and this process only puts it
// together.
struct FromWorkers {
  bool motion = true;
  bool csv = false;
};

// A bake in this process or in worker processes.
class BakeInWorkers {
 public:
  // Starts up to `workers` workers for `plan`, which read the scene and load
  // the module while this process goes on; none when `workers` is 1 or the
  // plan cannot be split, and run() then bakes in this process. A worker is
  // this program, or `program` (a vestrow-host) when given. Throws
  // CommandError when a worker cannot be started.
  BakeInWorkers(SceneSession &session, const BakePlan &plan, unsigned workers,
                FromWorkers sends = {}, const std::string &program = {});
  ~BakeInWorkers();  // workers still running are killed
  BakeInWorkers(const BakeInWorkers &) = delete;
  BakeInWorkers &operator=(const BakeInWorkers &) = delete;

  // Bakes as runBake does: every block to `csv` (when given) and then to
  // each of `outputs`, then finishes them. Workers asked for CSV rows give
  // `csv` theirs; workers asked for no motion allow no `outputs`.
  void run(CsvBakeWriter *csv, const std::vector<BakeOutput *> &outputs,
           ProgressShown progress = ProgressShown::OnTerminal);
  void run(const std::vector<BakeOutput *> &outputs,
           ProgressShown progress = ProgressShown::OnTerminal) {
    run(nullptr, outputs, progress);
  }
  // Workers started: 0 for a bake in this process.
  size_t workers() const { return workers_.size(); }

 private:
  struct Worker {
    std::unique_ptr<WorkerProcess> process;
    std::vector<uint32_t> items;  // positions in the plan
    std::vector<uint32_t> runs;   // the items in runs of consecutive positions, by length
    // The block's CSV rows: a length for each frame and run, and their text.
    std::vector<uint32_t> rowLengths;
    std::string rows;
  };
  // A worker's run of items, in the plan's order of runs.
  struct Run {
    size_t worker;
    size_t run;
  };
  void giveJob(Worker &worker);
  void receive(CsvBakeWriter *csv, const std::vector<BakeOutput *> &outputs,
               ProgressShown progress);
  void receiveRows(Worker &worker, long long frames, size_t size, size_t rowRoom);
  void writeRows(CsvBakeWriter &csv, long long frames);
  [[noreturn]] void ended(Worker &worker);
  void finished(Worker &worker);
  std::string nameOf(const Worker &worker) const;

  SceneSession &session_;
  const BakePlan &plan_;
  FromWorkers sends_;
  std::vector<Worker> workers_;
  std::vector<Run> runs_;
};

// The worker: `vestrow-host bake-worker`, which bake starts. Reads its job on
// standard input, reports on standard output; returns the status to end with.
int runBakeWorker();

// The word that makes this program a worker; no sub-command a user gives.
constexpr char kBakeWorkerCommand[] = "bake-worker";

}  // namespace tools
