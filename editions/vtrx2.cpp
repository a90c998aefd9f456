// The older edition: 80x25 screen, one-parameter command line, no log.
#include "frame/program.h"
#include "state/edition.h"

int main(int argc, char** argv) {
  UseEdition(kEdition2);
  ProgramBody(argc, argv);
}
