// The older edition: 80x25 screen, one-parameter command line, no log.
#include "frame/program.h"
#include "older/frame2.h"

int main(int argc, char** argv) {
  UseOlderEdition();
  ProgramBody(ProgramForms{StartUp2, ShutDown2}, argc, argv);
}
