// The newer edition: 80x43/50 screen, full command line, byte log.
#include "frame/program.h"
#include "state/edition.h"

int main(int argc, char** argv) {
  UseEdition(kEdition3);
  ProgramBody(argc, argv);
}
