#include "hostsim/io/pending_files.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostsim {

namespace {

// A handler may run at any moment: it reads the slots through lock-free
// atomics and calls only what is safe in a signal handler.
struct Slot {
  std::atomic<const char *> path{nullptr};
  std::atomic<int> fd{-1};
};
constexpr int kSlots = 64;
Slot slots[kSlots];

std::atomic<bool> interrupting{false};

extern "C" void removePendingFiles(int signal) {
  interrupting.store(true);
  for (Slot &slot : slots) {
    const char *path = slot.path.load();
    if (path == nullptr) continue;
#ifdef _WIN32
    int fd = slot.fd.load();
    if (fd >= 0) _close(fd);
    _unlink(path);
#else
    unlink(path);
#endif
  }
#ifdef _WIN32
  // The system's own end of an interrupted program is status 3; a shell
  // reports a Linux tool ended by Ctrl-C as 128 + SIGINT, and so does this.
  (void)signal;
  _exit(128 + SIGINT);
#else
  // The handler was installed to reset itself: raised again, the signal takes
  // its default course once this returns.
  std::raise(signal);
#endif
}

void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef _WIN32
    for (int signal : {SIGINT, SIGBREAK}) {
      void (*previous)(int) = std::signal(signal, removePendingFiles);
      if (previous != SIG_DFL && previous != SIG_ERR) std::signal(signal, previous);
    }
#else
    // SIGPIPE too: a CSV on standard output into a reader that has gone
    // (`| head`) ends the command, and the scene it was writing with it.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      struct sigaction previous = {};
      if (sigaction(signal, nullptr, &previous) != 0) continue;
      if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
      struct sigaction action = {};
      action.sa_handler = removePendingFiles;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      sigaction(signal, &action, nullptr);
    }
#endif
  });
}

}  // namespace

void catchInterrupts() {
  installHandlers();
}

void awaitInterrupt() {
#ifdef _WIN32
  // The handler runs on a thread of its own and ends the process once it has
  // removed the files: the writer whose file it closed waits for that.
  if (interrupting.load()) Sleep(INFINITE);
#endif
}

int rememberPendingFile(const char *path, int fd) {
  installHandlers();
  for (int s = 0; s < kSlots; ++s) {
    const char *empty = nullptr;
    if (slots[s].path.compare_exchange_strong(empty, path)) {
      slots[s].fd.store(fd);
      return s;
    }
  }
  return -1;
}

void forgetPendingFile(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].fd.store(-1);
  slots[slot].path.store(nullptr);
}

}  // namespace hostsim
