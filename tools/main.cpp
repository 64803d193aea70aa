// vestrow-host: a headless stand-in host that loads the Vestrow module file and
// runs it on scene files.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "tools/commands.h"

int main(int argc, char **argv) {
  CLI::App app{"vestrow-host: runs the Vestrow motion module outside the animation host"};
  app.name("vestrow-host");
  app.require_subcommand(1);
  app.footer(tools::kBuildsNote);
  tools::addServersCommand(app);
  tools::addInspectCommand(app);
  tools::addBakeCommand(app);
  tools::addPlotCommand(app);
  tools::addPanelCommand(app);
  tools::addDemoCommand(app);
  tools::addExportCommand(app);
  tools::addViewCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    return app.exit(e);
  } catch (const tools::CommandExit &e) {
    return e.status;
  } catch (const tools::CommandError &e) {
    std::fprintf(stderr, "vestrow-host: %s\n", e.what());
    return 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vestrow-host: %s\n", e.what());
    return 1;
  }
  return 0;
}
