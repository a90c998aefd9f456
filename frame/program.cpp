#include "frame/program.h"

#include <cstdio>

#include "frame/frame.h"
#include "state/edition.h"

void ConsoleLine(const char* s) {
  std::fputs(s, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void ProgramBody(int argc, char** argv) {
  edition->program.startUp(argc, argv);
  RunMainLoop();
  edition->program.shutDown();
  __builtin_unreachable();
}
