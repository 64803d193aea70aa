// `vestrow-host studio SCENE`: a local web server in which a person edits the
// module's event lists with its own settings panel and sees the motion change.
//
// Threads: this one loads the module and is the host thread (studio_host.h):
// the only one that calls the module, taking requests from the host queue
// (studio_queue.h). The HTTP server's threads (studio_server.h) answer reads
// from the board and post everything else to that queue. A signal thread
// turns SIGINT, SIGTERM and SIGHUP into a quit request on the queue, so that
// an interrupt never lands in the middle of the module's work or of a Save.
#include <pthread.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "hostsim/io/output_file.h"
#include "hostsim/text/host_text.h"
#include "hostsim/text/printable.h"
#include "tools/command_options.h"
#include "tools/commands.h"
#include "tools/session/kept_inputs.h"
#include "tools/session/scene_session.h"
#include "tools/studio/studio_board.h"
#include "tools/studio/studio_browser.h"
#include "tools/studio/studio_host.h"
#include "tools/studio/studio_page.h"
#include "tools/studio/studio_queue.h"
#include "tools/studio/studio_server.h"
#include "tools/studio/studio_token.h"

namespace tools {

namespace {

struct StudioOptions {
  std::string scene;
  std::string out;
  std::string record;
  std::string frames;
  std::string module;
  std::string content;
  int port = 0;
  bool noBrowser = false;
};

// How long the studio may take to stop once told to end (SIGTERM, SIGHUP, a
// second Ctrl-C) before the signal ends it as it would any program.
constexpr std::chrono::seconds kGrace{5};

// Interrupts as requests: the signals are blocked in every thread and taken
// here one at a time. A signal that ends the studio is also let through once
// the grace has passed, so that nothing the host thread waits for (a module
// that never returns) can keep the studio running.
class SignalWatch {
 public:
  SignalWatch() {
    sigemptyset(&signals_);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&signals_, s);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  }
  ~SignalWatch() {
    if (thread_.joinable()) {
      pthread_kill(thread_.native_handle(), SIGUSR1);
      thread_.join();
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalWatch(const SignalWatch &) = delete;
  SignalWatch &operator=(const SignalWatch &) = delete;

  void start(HostQueue &queue) {
    thread_ = std::thread([this, &queue] {
      int ending = 0;
      int interrupts = 0;
      auto endBy = std::chrono::steady_clock::now();
      for (;;) {
        int signal = 0;
        if (ending != 0) {
          auto left = std::max(endBy - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
          auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
          timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
          signal = sigtimedwait(&signals_, nullptr, &wait);
          if (signal < 0) {
            if (errno == EAGAIN) endNow(ending);
            continue;
          }
        } else if (sigwait(&signals_, &signal) != 0) {
          return;
        }
        if (signal == SIGUSR1) return;
        queue.post({StudioCall::Quit, {{"signal", signal}}});
        if (ending == 0 && (signal != SIGINT || ++interrupts >= 2)) {
          ending = signal;
          endBy = std::chrono::steady_clock::now() + kGrace;
        }
      }
    });
  }

 private:
  // The signal as it would have ended the program: through a handler that
  // removes half-written files when one is installed, else by its default.
  [[noreturn]] static void endNow(int signal) {
    std::fprintf(stderr, "vestrow-host studio: not stopped %lld s after %s; ending now\n",
                 static_cast<long long>(kGrace.count()), strsignal(signal));
    std::fflush(stderr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
  }

  sigset_t signals_{};
  sigset_t previous_{};
  std::thread thread_;
};

void runStudio(const StudioOptions &options) {
  std::string savePath = options.out.empty() ? options.scene : options.out;
  if (!options.record.empty()) {
    hostsim::refuseSharedOutputs({{"--record", options.record}, {"--out", savePath}});
    hostsim::refuseSharedOutputs({{"--record", options.record}, {"SCENE", options.scene}});
  }
  if (options.scene == "-" && options.out.empty()) {
    throw UsageError("a scene read from standard input needs --out FILE for Save to write");
  }
  if (savePath == "-") throw UsageError("--out names a file to save the scene to, not -");
  refuseOutputsOverInputs({{"--record", options.record}, {"--out", savePath}},
                          {{"the module", moduleFileOf(options.module)}});

  SignalWatch signals;  // before any thread starts, so that every one blocks them
  auto session = SceneSession::withTextAside(options.scene, options.module,
                                             asideFolderFor(options.scene, savePath));
  StudioSettings settings{options.scene,
                          savePath,
                          options.record,
                          options.module,
                          chooseFrameRange(options.frames, session->scene()),
                          options.content};
  size_t items = session->scene().items().size();
  size_t driven = session->drivenItems().size();
  HostQueue queue;
  StudioBoard board;
  StudioHost host(std::move(session), settings, queue, board);
  host.publish();

  std::string title =
      hostsim::hostTextToUtf8(std::filesystem::path(options.scene).filename().string()) +
      " - Vestrow studio";
  StudioServer server(queue, board, studioPage(title), randomToken());
  server.bind(options.port);
  server.start();
  signals.start(queue);
  std::printf("vestrow-host studio: %s, %zu items, %zu driven by Vestrow\n",
              hostsim::printable(options.scene).c_str(), items, driven);
  std::printf("open %s\n", server.address().c_str());
  std::printf("(the address is the key to this studio: keep it to yourself; Ctrl-C stops it)\n");
  std::fflush(stdout);

  BrowserOpener browser;
  try {
    if (!options.noBrowser) browser.open(server.address());
  } catch (const hostsim::Fault &fault) {
    std::fprintf(stderr, "vestrow-host studio: %s: open the address above\n",
                 hostsim::printable(fault.what()).c_str());
  }
  host.run();
  server.stop();
  std::printf("vestrow-host studio stopped\n");
}

}  // namespace

void addStudioCommand(CLI::App &app) {
  CLI::App *cmd = app.add_subcommand(
      "studio",
      "Edit the event lists in the module's own panel in a browser page and watch the motion "
      "change (Linux build only)");
  auto options = std::make_shared<StudioOptions>();
  addSceneArgument(*cmd, options->scene);
  cmd->add_option("--port", options->port,
                  "the port on 127.0.0.1 to listen on (default: one the system picks)")
      ->check(CLI::Range(0, 65535));
  cmd->add_flag("--no-browser", options->noBrowser,
                "print the page's address, do not open a browser");
  cmd->add_option("--record", options->record,
                  "write each panel session as a panel script: FILE, then FILE-2 and on before "
                  "its ending, as each panel closes")
      ->type_name("FILE");
  addSceneOutOption(
      *cmd, options->out,
      "the scene file Save writes (default: SCENE itself); the page may name another");
  addFramesOption(*cmd, options->frames);
  addModuleOption(*cmd, options->module);
  addContentOption(*cmd, options->content);
  cmd->footer(
      "Listens on 127.0.0.1 only; the printed address holds a random token that every request "
      "must carry. Nothing is written to the scene before Save. The Windows tool has no studio.");
  cmd->callback([options] { runStudio(*options); });
}

}  // namespace tools
