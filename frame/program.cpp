#include "frame/program.h"

#include <cstdio>

#include "frame/frame.h"
#include "platform/terminal.h"
#include "state/edition.h"

void ConsoleLine(const char* s) {
  std::fputs(s, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void ProgramBody(int argc, char** argv) {
  edition->program.startUp(argc, argv);
  // From here a quit signal in a dialog ends the run as the loop's end does.
  PlatformSetQuit(edition->program.shutDown);
  RunMainLoop();
  edition->program.shutDown();
  __builtin_unreachable();
}
