#include "tools/validate/case_process.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "hostsim/link/module_loader.h"
#include "tools/bake/worker_process.h"
#include "tools/commands.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace tools::validate {

namespace {

// What the case process said, line by line, and whether it has ended.
struct Heard {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool ended = false;
};

// How a case process ended, as a person reads it. Windows gives an exception
// that ends a process as its exit code.
std::string endText(const std::string &status) {
  const std::string prefix = "exit status ";
  if (status.compare(0, prefix.size(), prefix) != 0) return status;
  const unsigned long code = std::strtoul(status.c_str() + prefix.size(), nullptr, 10);
  if (code < 0xc0000000ul) return status;
  const char *name = code == 0xc0000005ul   ? " (access violation)"
                     : code == 0xc00000fdul ? " (stack overflow)"
                     : code == 0xc0000094ul ? " (integer division by zero)"
                     : code == 0xc000001dul ? " (illegal instruction)"
                     : code == 0xc0000409ul ? " (stack buffer overrun)"
                                            : "";
  char text[64];
  std::snprintf(text, sizeof text, "exception 0x%08lx%s", code, name);
  return text;
}

#ifdef _WIN32
// Ends the process with the exception's code, which its parent reads back.
LONG WINAPI endWithException(EXCEPTION_POINTERS *exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
#endif

// A case process's crashes end it at once and quietly: no core file, no
// crash dialog or debugger; its parent tells what happened.
void crashQuietly() {
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endWithException);
#else
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
#endif
}

}  // namespace

CaseResult runCaseProcess(const ValidateCase &validateCase, const CaseLaunch &launch) {
  CaseResult result{validateCase.name, validateCase.description, Outcome::Fail, {}, 0};
  const auto start = std::chrono::steady_clock::now();
  WorkerProcess worker(launch.program,
                       {kValidateCaseCommand, validateCase.name, launch.module,
                        std::to_string(launch.seed), std::to_string(thisProcessId())});
  worker.closeInput();
  Heard heard;
  std::thread listener([&] {
    std::string line;
    char c = 0;
    while (worker.read(&c, 1)) {
      if (c != '\n') {
        line += c;
        continue;
      }
      std::lock_guard<std::mutex> hold(heard.lock);
      heard.lines.push_back(line);
      line.clear();
    }
    std::lock_guard<std::mutex> hold(heard.lock);
    heard.ended = true;
    heard.changed.notify_all();
  });
  bool hung = false;
  {
    std::unique_lock<std::mutex> hold(heard.lock);
    auto limit = std::chrono::duration<double>(launch.timeoutSeconds);
    hung = !heard.changed.wait_for(hold, limit, [&] { return heard.ended; });
  }
  if (hung) worker.kill();
  listener.join();
  const std::string status = worker.wait();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string step, ending;
  for (const std::string &line : heard.lines) {
    if (line.compare(0, 5, "step ") == 0) {
      step = line.substr(5);
    } else {
      ending = line;
    }
  }
  const std::string where = step.empty() ? "" : " while " + step;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", launch.timeoutSeconds);
  if (hung) {
    result.reason = std::string("no answer within ") + seconds + " s" + where;
  } else if (!status.empty() && ending != "pass" && ending.compare(0, 5, "fail ") != 0 &&
             ending.compare(0, 5, "skip ") != 0) {
    result.reason = endText(status) + where;
  } else if (ending == "pass" && status.empty()) {
    result.outcome = Outcome::Pass;
  } else if (ending.compare(0, 5, "skip ") == 0 && status.empty()) {
    result.outcome = Outcome::Skip;
    result.reason = ending.substr(5);
  } else if (ending.compare(0, 5, "fail ") == 0) {
    result.reason = ending.substr(5);
  } else {
    // A pass or skip the process did not live up to: it crashed on its way out.
    result.reason =
        (status.empty() ? "the case process ended without an answer" : endText(status)) +
        " after the case" + where;
  }
  return result;
}

int runCaseWorker(int argc, const char *const *argv) {
  if (argc != 6 || WorkerEnd::inputIsTerminal()) {
    throw CommandError(std::string(kValidateCaseCommand) + " is started by validate");
  }
  const ValidateCase *validateCase = findCase(argv[2]);
  if (!validateCase) throw CommandError(std::string("no validation case ") + argv[2]);
  const std::string module = argv[3];
  const uint64_t seed = std::strtoull(argv[4], nullptr, 10);
  WorkerEnd end;
  WorkerEnd::endWithParent(std::strtoll(argv[5], nullptr, 10));
  crashQuietly();
  CaseRun run(&end, seed);
  try {
    validateCase->run(run, module);
    run.checkViolations();
    run.send("pass");
  } catch (const CaseFailed &failed) {
    run.send("fail " + failed.why);
  } catch (const CaseSkipped &skipped) {
    run.send("skip " + skipped.why);
  } catch (const std::exception &error) {
    run.send("fail " + run.currentStep() + ": the host stopped: " + error.what());
  }
  // The verdict is sent and the module unloaded; what it left allocated was the
  // instances case's to judge, not a leak check's at exit.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace tools::validate
