#include "tools/bake/worker_process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "hostsim/io/unique_file.h"
#include "tools/commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#endif
extern char **environ;
#endif

namespace tools {

#ifdef _WIN32

namespace {

std::string windowsError(DWORD error) {
  return "error " + std::to_string(error);
}

// The job object every worker runs in: closed (and its processes ended) when
// this process ends. Null where the system refuses one.
HANDLE workerJob() {
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectA(nullptr, nullptr);
    if (!made) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(made);
      return HANDLE(nullptr);
    }
    return made;
  }();
  return job;
}

// A pipe whose one end (`childEnd`: 0 reading, 1 writing) a child inherits.
void makePipe(HANDLE ends[2], int childEnd) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&ends[0], &ends[1], &inherit, 1 << 20)) {
    throw CommandError("cannot make a pipe for a worker process (" + windowsError(GetLastError()) +
                       ")");
  }
  SetHandleInformation(ends[1 - childEnd], HANDLE_FLAG_INHERIT, 0);
}

bool readAll(HANDLE from, void *data, size_t size) {
  char *bytes = static_cast<char *>(data);
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), done = 0;
    if (!ReadFile(from, bytes, chunk, &done, nullptr) || done == 0) return false;
    bytes += done;
    size -= done;
  }
  return true;
}

bool writeAll(HANDLE to, const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), done = 0;
    if (!WriteFile(to, bytes, chunk, &done, nullptr)) return false;
    bytes += done;
    size -= done;
  }
  return true;
}

}  // namespace

struct WorkerProcess::Handles {
  HANDLE process = nullptr;
  HANDLE in = nullptr;   // the worker's standard input, our end
  HANDLE out = nullptr;  // its standard output, our end
};

WorkerProcess::WorkerProcess(const std::string &program, const std::vector<std::string> &arguments)
    : handles_(new Handles) {
  HANDLE input[2], output[2];
  makePipe(input, 0);
  makePipe(output, 1);
  HANDLE error = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &error,
                  0, TRUE, DUPLICATE_SAME_ACCESS);
  // Paths hold no quotes on Windows; the arguments are this program's own words.
  std::string line = "\"" + program + "\"";
  for (const std::string &argument : arguments) line += " \"" + argument + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input[0];
  startup.hStdOutput = output[1];
  startup.hStdError = error;
  PROCESS_INFORMATION started = {};
  BOOL made = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &started);
  DWORD why = GetLastError();
  // The child's ends are the child's alone now; a later worker must not inherit them.
  CloseHandle(input[0]);
  CloseHandle(output[1]);
  if (error) CloseHandle(error);
  handles_->in = input[1];
  handles_->out = output[0];
  if (!made) {
    CloseHandle(handles_->in);
    CloseHandle(handles_->out);
    delete handles_;
    throw CommandError("cannot start a worker process: " + program + " (" + windowsError(why) +
                       ")");
  }
  if (HANDLE job = workerJob()) AssignProcessToJobObject(job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  handles_->process = started.hProcess;
}

WorkerProcess::~WorkerProcess() {
  if (!waited_) {
    kill();
    wait();
  }
  if (handles_->in) CloseHandle(handles_->in);
  CloseHandle(handles_->out);
  CloseHandle(handles_->process);
  delete handles_;
}

bool WorkerProcess::write(const void *data, size_t size) {
  return writeAll(handles_->in, data, size);
}

void WorkerProcess::closeInput() {
  if (handles_->in) CloseHandle(handles_->in);
  handles_->in = nullptr;
}

bool WorkerProcess::read(void *data, size_t size) {
  return readAll(handles_->out, data, size);
}

void WorkerProcess::kill() {
  TerminateProcess(handles_->process, 1);
}

std::string WorkerProcess::wait() {
  WaitForSingleObject(handles_->process, INFINITE);
  waited_ = true;
  DWORD status = 0;
  GetExitCodeProcess(handles_->process, &status);
  return status == 0 ? "" : "exit status " + std::to_string(status);
}

WorkerEnd::WorkerEnd() {
  in_ = reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
  // A handle of its own: standard output is about to be closed and reopened.
  HANDLE out = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &out,
                  0, FALSE, DUPLICATE_SAME_ACCESS);
  out_ = reinterpret_cast<intptr_t>(out);
  // What the program prints from here on goes to standard error.
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  _dup2(2, 1);
}

bool WorkerEnd::read(void *data, size_t size) {
  return readAll(reinterpret_cast<HANDLE>(in_), data, size);
}

bool WorkerEnd::write(const void *data, size_t size) {
  return writeAll(reinterpret_cast<HANDLE>(out_), data, size);
}

void WorkerEnd::endWithParent(int64_t) {
  // The job object the parent put this process in ends it with the parent.
}

void WorkerEnd::yieldToParent() {
  SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
}

bool WorkerEnd::inputIsTerminal() {
  return _isatty(0) != 0;
}

int64_t thisProcessId() {
  return static_cast<int64_t>(GetCurrentProcessId());
}

unsigned availableCores() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

#else

namespace {

// Both ends closed when a program is started; the child's end is moved onto
// its standard input or output by the spawn.
void makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw CommandError("cannot make a pipe for a worker process: " +
                       hostsim::systemErrorText(errno));
  }
}

bool readAll(int fd, void *data, size_t size) {
  char *bytes = static_cast<char *>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes with SIGPIPE held back: a reader gone is a false, not the end of
// this process (which a CSV going to a closed pipe still is, elsewhere).
bool writeAll(int fd, const void *data, size_t size) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const char *bytes = static_cast<const char *>(data);
  bool ok = true;
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  if (!ok) {
    // The signal the failed write raised is taken here, before it is let through.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&previous, SIGPIPE)) {
      struct timespec now = {0, 0};
      sigtimedwait(&pipeSignal, nullptr, &now);
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

}  // namespace

struct WorkerProcess::Handles {
  pid_t pid = -1;
  int in = -1;   // the worker's standard input, our end
  int out = -1;  // its standard output, our end
};

WorkerProcess::WorkerProcess(const std::string &program, const std::vector<std::string> &arguments)
    : handles_(new Handles) {
  int input[2], output[2];
  makePipe(input);
  try {
    makePipe(output);
  } catch (...) {
    close(input[0]);
    close(input[1]);
    delete handles_;
    throw;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  // The worker starts with no signal held back, whatever this thread holds.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input[0]);
  close(output[1]);
  handles_->in = input[1];
  handles_->out = output[0];
#ifdef F_SETPIPE_SZ
  // Blocks of motion come in megabytes: fewer, larger reads.
  fcntl(handles_->out, F_SETPIPE_SZ, 1 << 20);
#endif
  if (failed != 0) {
    close(handles_->in);
    close(handles_->out);
    delete handles_;
    throw CommandError("cannot start a worker process: " + program + ": " +
                       hostsim::systemErrorText(failed));
  }
  handles_->pid = pid;
}

WorkerProcess::~WorkerProcess() {
  if (!waited_) {
    kill();
    wait();
  }
  if (handles_->in >= 0) close(handles_->in);
  close(handles_->out);
  delete handles_;
}

bool WorkerProcess::write(const void *data, size_t size) {
  return writeAll(handles_->in, data, size);
}

void WorkerProcess::closeInput() {
  if (handles_->in >= 0) close(handles_->in);
  handles_->in = -1;
}

bool WorkerProcess::read(void *data, size_t size) {
  return readAll(handles_->out, data, size);
}

void WorkerProcess::kill() {
  if (!waited_) ::kill(handles_->pid, SIGKILL);
}

std::string WorkerProcess::wait() {
  if (waited_) return "";
  int status = 0;
  while (waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  }
  return "status " + std::to_string(status);
}

WorkerEnd::WorkerEnd() : in_(0), out_(dup(1)) {
  // What the program prints from here on goes to standard error.
  dup2(2, 1);
}

bool WorkerEnd::read(void *data, size_t size) {
  return readAll(static_cast<int>(in_), data, size);
}

bool WorkerEnd::write(const void *data, size_t size) {
  return writeAll(static_cast<int>(out_), data, size);
}

void WorkerEnd::endWithParent(int64_t parent) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // A parent that ended before the request was made: this process has another now.
  if (static_cast<int64_t>(getppid()) != parent) _exit(1);
}

void WorkerEnd::yieldToParent() {
  errno = 0;
  int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) setpriority(PRIO_PROCESS, 0, std::min(now + kWorkerNiceLevels, 19));
}

bool WorkerEnd::inputIsTerminal() {
  return isatty(0) != 0;
}

int64_t thisProcessId() {
  return static_cast<int64_t>(getpid());
}

unsigned availableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

#endif

}  // namespace tools
