#include "tools/studio/studio_browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hostsim/diagnostics.h"

extern char **environ;

namespace tools {

namespace {

// A folder of this user's own: the runtime folder where the system gives one.
std::string privateFolder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  const char *temporary = std::getenv("TMPDIR");
  std::string base = runtime && *runtime ? runtime : temporary && *temporary ? temporary : "/tmp";
  std::string pattern = base + "/vestrow-studio-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    throw hostsim::Fault("cannot make a folder in " + base + ": " + std::strerror(errno));
  }
  return name.data();
}

void writePrivateFile(const std::string &path, const std::string &text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) throw hostsim::Fault("cannot write " + path + ": " + std::strerror(errno));
  bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!whole) throw hostsim::Fault("cannot write " + path);
}

}  // namespace

void BrowserOpener::open(const std::string &address) {
  folder_ = privateFolder();
  file_ = folder_ + "/open.html";
  // The address is the server's own text: digits, hex and fixed words.
  std::string page =
      "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" "
      "content=\"0;url=" +
      address + "\"><title>Vestrow studio</title><a href=\"" + address + "\">Open the studio</a>\n";
  writePrivateFile(file_, page);
  std::string url = "file://" + file_;
  std::vector<char *> argv = {const_cast<char *>("xdg-open"), const_cast<char *>(url.c_str()),
                              nullptr};
  // Whatever the browser prints is not the studio's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int failed = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw hostsim::Fault(std::string("cannot start xdg-open: ") + std::strerror(failed));
  // xdg-open may wait for the browser; it is reaped whenever it ends, and a
  // failure is told, as the address is there to open by hand.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      std::fprintf(stderr,
                   "vestrow-host studio: xdg-open found no browser (status %d): open the "
                   "address above\n",
                   WEXITSTATUS(status));
    }
  }).detach();
}

BrowserOpener::~BrowserOpener() {
  if (!file_.empty()) ::unlink(file_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace tools
