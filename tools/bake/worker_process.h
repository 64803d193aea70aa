// Worker processes: this program started again, without a shell, with its
// standard input and output as pipes to the process that started it and its
// standard error shared. A worker is killed when its WorkerProcess goes before
// it was waited for, and it does not outlive the process that started it: on
// Linux the system kills it when that process ends (WorkerEnd asks for it),
// on Windows it runs in a job object that ends with that process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class WorkerProcess {
 public:
  // Starts `program` with `arguments`; throws CommandError when it cannot.
  WorkerProcess(const std::string &program, const std::vector<std::string> &arguments);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess &) = delete;
  WorkerProcess &operator=(const WorkerProcess &) = delete;

  // Writes all of `data` to the worker's standard input; false when the worker
  // no longer reads it.
  bool write(const void *data, size_t size);
  // Ends the worker's standard input: it has all it will be given.
  void closeInput();
  // Reads exactly `size` bytes of the worker's standard output; false when it
  // ends first.
  bool read(void *data, size_t size);
  // Ends the worker at once.
  void kill();
  // Waits for the worker to end: "" after a status of 0, else how it ended
  // ("exit status 1", "signal 9 (Killed)").
  std::string wait();

 private:
  struct Handles;
  Handles *handles_;
  bool waited_ = false;
};

// A worker's own side: its job comes on standard input and its results go to
// what was standard output, which from then on goes to standard error, so that
// nothing else the process prints can reach the results.
class WorkerEnd {
 public:
  WorkerEnd();
  WorkerEnd(const WorkerEnd &) = delete;
  WorkerEnd &operator=(const WorkerEnd &) = delete;

  // Reads exactly `size` bytes; false at the end of the input.
  bool read(void *data, size_t size);
  // Writes all of `data`; false when the results are no longer read.
  bool write(const void *data, size_t size);
  // Ends this process now unless `parent` (a process id from the job) is its
  // parent, and, where the system can, whenever its parent ends.
  static void endWithParent(int64_t parent);
  // Runs this process below the priority of the one that started it, which
  // writes what every worker sends: with a worker on every core, the parent
  // then gets its share of a core before they do, not after all of them.
  // Where nice levels are, by kWorkerNiceLevels.
  static void yieldToParent();
  // Whether standard input is a terminal: a person, not a bake, started this.
  static bool inputIsTerminal();

 private:
  intptr_t in_;
  intptr_t out_;
};

// This process's id, for a worker to check its parent against.
int64_t thisProcessId();
// The processors this process may run on: at least 1.
unsigned availableCores();

// Nice levels a worker runs below its parent: one gives a worker 0.8 of the
// parent's weight, enough for the parent to keep up; five (a third) left the
// workers behind every other program on a shared machine, 1.5 times the plain
// split's time under load.
constexpr int kWorkerNiceLevels = 1;

}  // namespace tools
