#include "frame/program.h"

#include <cstdio>

#include "frame/frame.h"
#include "screen/ansi.h"
#include "serial/port.h"

void ConsoleLine(const char* s) {
  std::fputs(s, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void ProgramBody(const ProgramForms& forms, int argc, char** argv) {
  PortInit();
  AnsiInit();
  forms.startUp(argc, argv);
  RunMainLoop();
  forms.shutDown();
  __builtin_unreachable();
}
