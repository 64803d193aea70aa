// vestrow-host: a headless stand-in host that loads the Vestrow module file and
// runs it on scene files.
#include "tools/command_line.h"

#ifdef _WIN32
#include <windows.h>

#include "hostsim/io/pending_files.h"
#endif

int main(int argc, char **argv) {
#ifdef _WIN32
  // Messages are UTF-8 (hostsim/text/printable.h): a console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
  hostsim::catchInterrupts();
#endif
  return tools::runCommandLine(argc, argv);
}
