// The newer edition: 80x43/50 screen, full command line, byte log.
#include "frame/program.h"
#include "frame/startup.h"

int main(int argc, char** argv) {
  ProgramBody(ProgramForms{StartUp, ShutDown}, argc, argv);
}
