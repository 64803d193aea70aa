// vestrow-host: a headless stand-in host that loads the Vestrow module file and
// runs it on scene files.
#include "tools/command_line.h"

int main(int argc, char **argv) {
  return tools::runCommandLine(argc, argv);
}
