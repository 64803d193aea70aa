// Every failure ends as one line on standard error: a usage error (an unknown
// option, a missing argument) with status 2, any other error (a fault, from
// the command or the stand-in host below it) with status 1. Whatever the line
// echoes of files and arguments is escaped. A module that breaks the host
// interface does not stop the command: each violation is a warning on
// standard error, as hostsim/diagnostics.h reports them by default.
#include "tools/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "hostsim/text/printable.h"
#include "tools/activity.h"
#include "tools/bake/bake_workers.h"
#include "tools/commands.h"

namespace tools {

namespace {

int fail(int status, const std::string &message) {
  std::fprintf(stderr, "vestrow-host: %s\n", hostsim::printable(message).c_str());
  return status;
}

// The command line as a user named it, for the help hint: "vestrow-host bake".
std::string commandName(const CLI::App &app) {
  std::string name = app.get_name();
  for (const CLI::App *sub : app.get_subcommands()) name += " " + sub->get_name();
  return name;
}

int usageError(const CLI::App &app, const std::string &why) {
  // The parser's sentences start with a capital; a name such as SCENE keeps its case.
  std::string message = why;
  if (message.size() > 1 && std::islower(static_cast<unsigned char>(message[1]))) {
    message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  }
  return fail(2, message + " (see " + commandName(app) + " --help)");
}

}  // namespace

int runCommandLine(int argc, const char *const *argv) {
  CLI::App app{"vestrow-host: runs the Vestrow motion module outside the animation host"};
  app.name("vestrow-host");
  // Inherited by every sub-command: on Windows too, "/scenes/a.lws" is a path.
  app.allow_windows_style_options(false);
  app.require_subcommand(0, 1);
  app.footer(kBuildsNote);
  VersionOptions version;
  addVersionOptions(app, version);
  addServersCommand(app);
  addItemsCommand(app);
  addInspectCommand(app);
  addBakeCommand(app);
  addPlotCommand(app);
  addPanelCommand(app);
  addDemoCommand(app);
  addExportCommand(app);
  addViewCommand(app);
#ifdef VESTROW_HAVE_STUDIO
  addStudioCommand(app);
#endif
  Activity::clear();
  try {
    // A worker of bake --jobs, which no user starts: not a sub-command.
    if (argc == 2 && std::strcmp(argv[1], kBakeWorkerCommand) == 0) return runBakeWorker();
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    return usageError(app, e.what());
  } catch (const CommandExit &e) {
    return e.status;
  } catch (const UsageError &e) {
    return usageError(app, e.what());
  } catch (const std::bad_alloc &) {
    std::string doing = Activity::interrupted();
    if (doing.empty() && !app.get_subcommands().empty()) {
      doing = "running " + commandName(app);
    }
    return fail(1, doing.empty() ? "out of memory" : "out of memory while " + doing);
  } catch (const std::exception &e) {
    return fail(1, e.what());
  }
  return 0;
}

}  // namespace tools
